#pragma once
// One "VOKARI_CONNECT" line per connection stage on standard error (through the log).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vokari::providers {

// Takes the next connection number (the first is 1); provider sessions and RTC websockets share it.
std::uint64_t next_connection_number();

// "VOKARI_CONNECT connection=N stage=S elapsed_us=E outcome=O" (no line feed).
std::string format_connect_line(std::uint64_t connection, std::string_view stage, std::chrono::nanoseconds elapsed,
                                std::string_view outcome);

// Where a connection attempt is, so that an attempt its bound ends is said to have timed out in
// that stage: the TCP connection, the proxy's tunnel, the TLS handshake or the WebSocket upgrade.
enum class AttemptStage : std::uint8_t { Tcp, Proxy, Tls, Upgrade };
// The attempt numbered `connection` (0 is no attempt's) entered `stage`.
void enter_attempt_stage(std::uint64_t connection, AttemptStage stage);
// The stage it is in, and the end of its record (once the attempt ended, however).
std::optional<AttemptStage> attempt_stage(std::uint64_t connection);
void end_attempt(std::uint64_t connection);
// "tcp", "proxy", "tls", "upgrade".
std::string_view attempt_stage_name(AttemptStage stage);

// Times one stage. Its end is its destruction (or report()): the line is printed exactly once,
// with "incomplete" unless the owner set another outcome, also when the attempt is abandoned.
class StageTimer {
public:
    static StageTimer start(const char* stage, std::uint64_t connection = 0);
    StageTimer(StageTimer&& o) noexcept;
    StageTimer& operator=(StageTimer&&) = delete;
    StageTimer(const StageTimer&) = delete;
    ~StageTimer();

    void set_outcome(const char* outcome) { outcome_ = outcome; }
    void report();

private:
    StageTimer(const char* stage, std::uint64_t connection);
    const char* stage_;
    const char* outcome_ = "incomplete";
    std::uint64_t connection_;
    std::chrono::steady_clock::time_point started_;
    bool done_ = false;
};

}  // namespace vokari::providers
