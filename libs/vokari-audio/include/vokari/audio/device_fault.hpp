#pragma once
// What a device's fault is, read from a follower's failure by its code: the window words its line
// by the kind, never by the words.
#include <cstdint>
#include <string>

#include "vokari/audio/error.hpp"

namespace vokari::audio {

// No cable configured for a direction's route fails with ErrorCode::CableUnconfigured and the
// direction as its subject.
struct DeviceFault {
    enum class Kind : std::uint8_t {
        Failed,        // the words of a sound library or of the device code say it
        Missing,       // a device with a known id is not there; `subject` is the id
        Reconnecting,  // the follower lost its device and is opening it again (DeviceReconnecting)
        Unconfigured,  // no cable is configured for the route; `subject` is its direction
    };
    Kind kind = Kind::Failed;
    std::string subject;
    bool operator==(const DeviceFault&) const = default;

    // A failure of the audio code, the device code or a follower, by the code it carries.
    static DeviceFault of(const Error& error) {
        if (error.code == ErrorCode::DeviceMissing && !error.subject.empty()) return {Kind::Missing, error.subject};
        if (error.code == ErrorCode::CableUnconfigured && !error.subject.empty()) {
            return {Kind::Unconfigured, error.subject};
        }
        if (error.code == ErrorCode::DeviceReconnecting) return reconnecting();
        return {};
    }
    static DeviceFault missing(std::string id) { return {Kind::Missing, std::move(id)}; }
    static DeviceFault reconnecting() { return {Kind::Reconnecting, {}}; }
};

}  // namespace vokari::audio
