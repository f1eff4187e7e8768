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

// Each fault's error code.
constexpr ErrorCode cable_fault_code(CableFault fault) {
    switch (fault) {
        case CableFault::Busy: return ErrorCode::CableBusy;
        case CableFault::SignalFailed: return ErrorCode::CableSignalFailed;
        case CableFault::HifiRatesDiffer: return ErrorCode::HifiRatesDiffer;
        case CableFault::CablesNotReady: return ErrorCode::CablesNotReady;
        case CableFault::DevicesChanged: return ErrorCode::CableDevicesChanged;
        case CableFault::HifiEndpointsNotReady: return ErrorCode::HifiEndpointsNotReady;
    }
    return ErrorCode::None;
}

inline Error cable_fault_error(CableFault fault) { return Error(cable_fault_code(fault), cable_fault_message(fault)); }

// The fault an error's code is; nothing for any other error.
inline std::optional<CableFault> cable_fault_of(const Error& error) {
    for (auto fault : {CableFault::Busy, CableFault::SignalFailed, CableFault::HifiRatesDiffer, CableFault::CablesNotReady,
                       CableFault::DevicesChanged, CableFault::HifiEndpointsNotReady}) {
        if (error.code == cable_fault_code(fault)) return fault;
    }
    return std::nullopt;
}

}  // namespace vokari::cables
