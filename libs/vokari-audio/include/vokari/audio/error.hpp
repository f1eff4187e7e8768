#pragma once
// The audio library's failures carry its own codes (ErrorCode::AudioStream and the rest). The
// message is the text a log reader sees; a caller that must tell failures apart compares the code
// (and the libcubeb code in the number, when one is carried).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/core/result.hpp"

namespace vokari::audio {

// A device with a known id that is not there fails with ErrorCode::DeviceMissing and the id as its
// subject. On its way to the window it travels coded ("DEVICE_MISSING: <id>"), from which the
// window names the device in the interface language instead of showing the id.
inline std::string fault_text(const Error& error) {
    if (error.code == ErrorCode::DeviceMissing && !error.subject.empty()) {
        return std::string(error_code_name(ErrorCode::DeviceMissing)) + ": " + error.subject;
    }
    return error.message;
}

// A follower's device that was lost and is being opened again, in the words its log prints.
inline Error reconnecting(std::string words) { return Error(ErrorCode::DeviceReconnecting, std::move(words)); }

// What a follower's log line prints of its failure, if it has one: its fault_text.
inline std::optional<std::string> logged_fault(const std::optional<Error>& error) {
    if (!error) return std::nullopt;
    return fault_text(*error);
}
// The same for the followers whose lines print a failure's message alone.
inline std::optional<std::string> logged_message(const std::optional<Error>& error) {
    if (!error) return std::nullopt;
    return error->message;
}

// The same failure, its message prefixed with where it happened.
inline Error with_context(std::string_view prefix, Error error) {
    error.message.insert(0, prefix);
    return error;
}

}  // namespace vokari::audio
