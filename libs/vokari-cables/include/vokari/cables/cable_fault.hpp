#pragma once
// The cable check's and the Hi-Fi Cable set-up's own failures, by code. The window picks the
// user's text by the code; the message stays the English line for logs.
#include <cstdint>
#include <optional>
#include <string>

#include "vokari/cables/routes.hpp"
#include "vokari/core/result.hpp"

namespace vokari::cables {

enum class CableFault : std::int64_t {
    Busy = 1,               // a capture side delivered nothing, or was not quiet before a tone
    SignalFailed,           // a tone missed its own cable or reached the other one
    HifiRatesDiffer,        // the Hi-Fi Cable's input and output run at different rates
    CablesNotReady,         // the detection found no pair of ready cables to test
    DevicesChanged,         // the devices changed between the two detections of a check
    HifiEndpointsNotReady,  // the Hi-Fi Cable set-up found no listen pair
};

// The English line each fault carries as its message.
constexpr const char* cable_fault_message(CableFault fault) {
    switch (fault) {
        case CableFault::Busy:
            return "Cable is busy or capture is unavailable. Stop meeting audio and disable Windows 'Listen to this "
                   "device', then retry";
        case CableFault::SignalFailed:
            return "Cable signal/isolation test failed. Check both cables, sample rates and Windows 'Listen to this "
                   "device'";
        case CableFault::HifiRatesDiffer: return "Hi-Fi Cable input/output sample rates must match; use stereo 48 kHz";
        case CableFault::CablesNotReady: return "Both cables must be ready; check driver status and sample rates";
        case CableFault::DevicesChanged: return "Audio devices changed during the test; detect again";
        case CableFault::HifiEndpointsNotReady:
            return "Hi-Fi Cable endpoints are not ready; detect again after installing or restarting Windows";
    }
    return "";
}

// The fault as an error of the check (or, for the set-up's own, of the format).
inline Error cable_fault_error(CableFault fault) {
    const char* kind = fault == CableFault::HifiEndpointsNotReady ? error_kind::kFormat : error_kind::kCheck;
    return Error(kind, static_cast<std::int64_t>(fault), cable_fault_message(fault));
}

// The fault an error carries; nothing for any other error (an audio or detection failure, whose
// codes mean other things).
inline std::optional<CableFault> cable_fault_of(const Error& error) {
    if (!error.number || (error.kind != error_kind::kCheck && error.kind != error_kind::kFormat)) return std::nullopt;
    const std::int64_t code = *error.number;
    if (code < static_cast<std::int64_t>(CableFault::Busy) ||
        code > static_cast<std::int64_t>(CableFault::HifiEndpointsNotReady)) {
        return std::nullopt;
    }
    return static_cast<CableFault>(code);
}

}  // namespace vokari::cables
