#pragma once
// One connection to the user's sound server on a private main loop that the caller drives;
// the audio host and the driver installer share it. Failures carry the caller's error kind.
#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <cstdint>
#include <string>

#include "vokari/core/result.hpp"

namespace vokari::small_programs::pulse {

using Clock = std::chrono::steady_clock;

class Connection {
public:
    // Connected and ready by `deadline`; `timeout_text` is the failure when it is not. Failures carry
    // `error_code`.
    static Result<std::unique_ptr<Connection>, Error> open(const char* client_name, Clock::time_point deadline,
                                                           const std::string& timeout_text, ErrorCode error_code);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    pa_context* context() const { return context_; }
    // One pass of the loop, waiting at most until `until`; false once the connection failed.
    bool iterate(Clock::time_point until);
    // Passes until `done` holds; false on a failed connection or at the deadline.
    bool run_until(const std::function<bool()>& done, Clock::time_point deadline);
    // Waits for an operation to finish (and drops it); false as for run_until.
    bool complete(pa_operation* op, Clock::time_point deadline);
    bool failed() const;
    std::string error_text() const;

private:
    Connection() = default;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

// The integer a property list holds under `key`, when it holds one.
std::optional<std::uint32_t> property_u32(const pa_proplist* list, const char* key);

}  // namespace vokari::small_programs::pulse
