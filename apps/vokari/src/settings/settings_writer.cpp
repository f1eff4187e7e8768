/*
 * Runs settings writes on one background thread and reports how each went. submit() leaves the
 * newest snapshot in a single slot, run() takes it, writes it without the mutex, calls the reports
 * and then the followers. A failed snapshot is kept and tried again when a retry interval is set.
 * The slot, the counters and the flags are shared under one mutex, and one condition variable
 * wakes both the thread and flush().
 */
#include "settings/settings_writer.hpp"

#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"

namespace vokari::settings {

SettingsWriter::SettingsWriter(Write write) : write_(std::move(write)) {
    try {
        thread_ = spawn_guarded("vokari-settings-writer", [this] { run(); },
                                [](const std::string& text) { log::err("VOKARI_SETTINGS writer failed: " + text); });
        // Set only once the thread exists; when starting it throws, submit() sees false and writes
        // in place.
        threaded_ = true;
    } catch (const std::system_error& e) {
        log::err(std::string("VOKARI_SETTINGS writer cannot start, saving in place: ") + e.what());
    }
}

SettingsWriter::~SettingsWriter() { stop(); }

SettingsWriter::Outcome SettingsWriter::write_now(const Settings& snapshot) {
    try {
        // With no write function the save counts as landed.
        return write_ ? write_(snapshot) : Outcome{};
    } catch (const std::exception& e) {
        return settings_not_written(e.what());
    }
}

void SettingsWriter::submit(Settings snapshot, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (threaded_ && !stopping_) {
            // Only the snapshot is replaced; the callbacks pile up, so a replaced save still hears
            // the outcome of the write that carried it.
            waiting_ = std::move(snapshot);
            if (done) waiting_done_.push_back(std::move(done));
            ++submitted_;
            changed_.notify_all();
            return;
        }
    }
    const Outcome outcome = write_now(snapshot);
    if (done) done(outcome);
    tell_landed(outcome);
}

void SettingsWriter::follow_landed(std::function<void()> landed) {
    if (!landed) return;
    std::lock_guard lock(mutex_);
    landed_.push_back(std::move(landed));
}

void SettingsWriter::tell_landed(const Outcome& outcome) {
    if (!outcome) return;
    std::vector<std::function<void()>> followers;
    {
        std::lock_guard lock(mutex_);
        // Copied so that followers run without the mutex, which one of them would need to submit a
        // save or add a follower.
        followers = landed_;
    }
    for (const auto& f : followers) {
        if (auto thrown = run_guarded(f)) log::err("VOKARI_SETTINGS save report failed: " + *thrown);
    }
}

void SettingsWriter::retry_failed(std::chrono::milliseconds every, std::function<std::optional<Settings>()> current) {
    std::lock_guard lock(mutex_);
    retry_every_ = every;
    retry_current_ = std::move(current);
}

std::optional<Settings> SettingsWriter::retry_snapshot() {
    if (retry_current_) {
        // Called without the mutex: submits come under the settings lock and then take the mutex,
        // so reaching for the settings from under it could deadlock.
        try {
            return retry_current_();
        } catch (const std::exception& e) {
            log::err(std::string("VOKARI_SETTINGS save retry failed: ") + e.what());
            return std::nullopt;
        }
    }
    std::lock_guard lock(mutex_);
    return failed_;
}

void SettingsWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto ready = [this] { return waiting_.has_value() || stopping_; };
        if (failed_ && retry_every_) {
            changed_.wait_for(lock, *retry_every_, ready);
        } else {
            changed_.wait(lock, ready);
        }
        if (!waiting_) {
            // Nothing waits and no retry is due, so only a stop can have ended the wait.
            if (!failed_ || !retry_every_) return;
            // A failed save is tried again: on time, and once more at the stop.
            const bool last = stopping_;
            lock.unlock();
            if (auto snapshot = retry_snapshot()) {
                const Outcome outcome = write_now(*snapshot);
                lock.lock();
                if (outcome) {
                    failed_.reset();
                } else if (!waiting_) {
                    failed_ = std::move(*snapshot);
                }
                lock.unlock();
                if (outcome) log::err("VOKARI_SETTINGS saved after an earlier failure");
                tell_landed(outcome);
            }
            lock.lock();
            if (last) return;
            continue;
        }
        Settings snapshot = std::move(*waiting_);
        waiting_.reset();
        std::vector<Done> done = std::move(waiting_done_);
        waiting_done_.clear();
        // Counts every submit this snapshot covers. If saves 2 and 3 arrive while 1 is written,
        // the next pass carries 3 and written_ goes from 1 to 3.
        const std::uint64_t carried = submitted_;
        lock.unlock();
        const Outcome outcome = write_now(snapshot);
        for (const auto& d : done) {
            if (auto thrown = run_guarded([&] { d(outcome); })) log::err("VOKARI_SETTINGS save report failed: " + *thrown);
        }
        tell_landed(outcome);
        lock.lock();
        // Moved on only after the reports have run, and after a failed write too, so flush() waits
        // for an attempt, not for success. Calling flush() from a report on this thread would
        // never return.
        written_ = carried;
        if (outcome) {
            failed_.reset();
        } else if (!waiting_) {
            failed_ = std::move(snapshot);
        }
        changed_.notify_all();
    }
}

void SettingsWriter::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = submitted_;
    changed_.wait(lock, [&] { return written_ >= target; });
}

void SettingsWriter::stop() {
    {
        std::lock_guard lock(mutex_);
        if (!threaded_) return;
        stopping_ = true;
        changed_.notify_all();
    }
    // The thread writes what is still waiting before it sees the stop.
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    threaded_ = false;
}

}  // namespace vokari::settings
