/*
 * Tracks connection attempts in two independent ways: a shared map says which stage a numbered
 * attempt is in now, and a StageTimer logs how long one stage took. Numbers come from
 * next_connection_number; enter_attempt_stage overwrites the entry and end_attempt removes it.
 */
#include "vokari/providers/stage_timer.hpp"

#include <atomic>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "vokari/core/log.hpp"

namespace vokari::providers {

namespace {
// Starts at 1 because enter_attempt_stage ignores connection 0.
std::atomic<std::uint64_t> g_next_connection{1};

// Attempts run on many threads' runtimes at once; each touches only its own entry.
struct AttemptStages {
    std::mutex mutex;
    std::map<std::uint64_t, AttemptStage> by_connection;
};
AttemptStages& attempt_stages() {
    static AttemptStages stages;
    return stages;
}
}  // namespace

std::uint64_t next_connection_number() { return g_next_connection.fetch_add(1); }

void enter_attempt_stage(std::uint64_t connection, AttemptStage stage) {
    if (connection == 0) return;
    auto& stages = attempt_stages();
    std::lock_guard lock(stages.mutex);
    stages.by_connection[connection] = stage;
}

// Gives back a copy made under the lock; nullopt means the attempt has not entered a stage or has
// ended.
std::optional<AttemptStage> attempt_stage(std::uint64_t connection) {
    auto& stages = attempt_stages();
    std::lock_guard lock(stages.mutex);
    const auto it = stages.by_connection.find(connection);
    if (it == stages.by_connection.end()) return std::nullopt;
    return it->second;
}

// Without this call the entry would stay in the map. An unknown number is harmless.
void end_attempt(std::uint64_t connection) {
    auto& stages = attempt_stages();
    std::lock_guard lock(stages.mutex);
    stages.by_connection.erase(connection);
}

std::string_view attempt_stage_name(AttemptStage stage) {
    switch (stage) {
        case AttemptStage::Tcp: return "tcp";
        case AttemptStage::Proxy: return "proxy";
        case AttemptStage::Tls: return "tls";
        case AttemptStage::Upgrade: return "upgrade";
    }
    return "tcp";
}

std::string format_connect_line(std::uint64_t connection, std::string_view stage, std::chrono::nanoseconds elapsed,
                                std::string_view outcome) {
    // A negative time counts as 0, and 128 bits leave room for the arithmetic. 1,234,567,890 ns
    // splits into 1 s and 234,567,890 ns, giving 1,234,567 us; the rest is cut off, not rounded.
    auto ns = elapsed.count() < 0 ? 0 : static_cast<unsigned __int128>(elapsed.count());
    unsigned __int128 secs = ns / 1'000'000'000u;
    unsigned __int128 sub = ns % 1'000'000'000u;
    auto us = static_cast<std::uint64_t>(secs * 1'000'000u + sub / 1'000u);
    return fmt::format("VOKARI_CONNECT connection={} stage={} elapsed_us={} outcome={}", connection, stage, us, outcome);
}

StageTimer::StageTimer(const char* stage, std::uint64_t connection)
    : stage_(stage), connection_(connection), started_(std::chrono::steady_clock::now()) {}

StageTimer StageTimer::start(const char* stage, std::uint64_t connection) { return StageTimer(stage, connection); }

StageTimer::StageTimer(StageTimer&& o) noexcept
    : stage_(o.stage_), outcome_(o.outcome_), connection_(o.connection_), started_(o.started_), done_(o.done_) {
    // Marks the source as done, so its destructor does not log the same stage again.
    o.done_ = true;
}

StageTimer::~StageTimer() { report(); }

// Logs once: after an explicit call the destructor finds done_ set and stays quiet.
void StageTimer::report() {
    if (done_) return;
    done_ = true;
    auto line = format_connect_line(connection_, stage_, std::chrono::steady_clock::now() - started_, outcome_);
    // A missing console drops the line; the attempt goes on.
    log::err(line);
}

}  // namespace vokari::providers
