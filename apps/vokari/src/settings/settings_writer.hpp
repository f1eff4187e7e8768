#pragma once
// Writes the settings file off the UI thread, one write at a time. A save submitted while a write
// runs replaces any save still waiting, so a burst of changes costs at most two writes and the
// newest state is always the last one written. Submit under the settings lock: the order of the
// submits is then the order of the changes.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "settings/settings.hpp"
#include "vokari/core/result.hpp"

namespace vokari::settings {

// The kind of a settings write that did not land; the message is what the window shows.
inline constexpr std::string_view kSettingsWriteFailed = "SETTINGS_WRITE";
inline Unexpected<Error> settings_not_written(std::string text) {
    return Err(ErrorCode::SettingsWrite, std::move(text));
}

class SettingsWriter {
public:
    // A failure carries its kind and, as its message, the text the window shows.
    using Outcome = Result<void, Error>;
    using Write = std::function<Outcome(const Settings&)>;
    // Runs on the writer's thread with the outcome of the write that carried the save.
    using Done = std::function<void(const Outcome&)>;

    // Without a thread (none could be started) every save is written at once, on the caller's.
    explicit SettingsWriter(Write write);
    // Writes what is still waiting, then ends the thread.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    void submit(Settings snapshot, Done done = nullptr);
    // Returns once every save submitted before the call is written.
    void flush();
    // Flushes and ends the thread; later saves are written on the caller's thread.
    void stop();
    // `landed` runs after every write that lands, whichever flow submitted it, on the thread that
    // wrote it and after that write's own reports.
    void follow_landed(std::function<void()> landed);
    // After a failed write, nothing newer waiting, the record is written again every `every`
    // until a write lands, and once more at the stop: a full disk that is freed later must not
    // cost the change. `current` gives the record as it stands (a caller may have put fields back
    // since the failure), or nothing when it cannot be had without waiting; then the failed
    // snapshot waits for the next try. Set before the first submit.
    void retry_failed(std::chrono::milliseconds every, std::function<std::optional<Settings>()> current);

private:
    void run();
    Outcome write_now(const Settings& snapshot);
    void tell_landed(const Outcome& outcome);
    // The record a retry writes: the current one when it can be had, else the failed snapshot.
    std::optional<Settings> retry_snapshot();

    Write write_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Settings> waiting_;
    std::vector<Done> waiting_done_;
    std::vector<std::function<void()>> landed_;
    std::optional<std::chrono::milliseconds> retry_every_;
    std::function<std::optional<Settings>()> retry_current_;
    // The snapshot of the last failed write, while no later write has landed or been submitted.
    std::optional<Settings> failed_;
    std::uint64_t submitted_ = 0;
    std::uint64_t written_ = 0;
    bool stopping_ = false;
    bool threaded_ = false;
    std::thread thread_;
};

}  // namespace vokari::settings
