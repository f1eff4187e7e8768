#pragma once
// The audio library's failure kinds. The message is the text a log reader sees; a caller that
// must tell failures apart compares the kind (and the libcubeb code, when one is carried).
#include <cstdint>
#include <string>
#include <string_view>

#include "vokari/core/result.hpp"

namespace vokari::audio::error_kind {

inline constexpr const char* kControllerClosed = "AUDIO_CONTROLLER_CLOSED";  // the controller thread is gone
inline constexpr const char* kControllerStart = "AUDIO_CONTROLLER_START";    // context or COM set-up failed
inline constexpr const char* kThreadStart = "AUDIO_THREAD_START";
inline constexpr const char* kEnumerate = "AUDIO_ENUMERATE";            // carries the libcubeb code
inline constexpr const char* kDeviceUnusable = "AUDIO_DEVICE_UNUSABLE";  // no id, bad rate or channel count
inline constexpr const char* kDeviceUnavailable = "AUDIO_DEVICE_UNAVAILABLE";
inline constexpr const char* kDeviceAmbiguous = "AUDIO_DEVICE_AMBIGUOUS";
inline constexpr const char* kStream = "AUDIO_STREAM";                  // open, start or query of a stream
inline constexpr const char* kStreamClosed = "AUDIO_STREAM_CLOSED";
inline constexpr const char* kFormat = "AUDIO_FORMAT";                  // capture format, resampler rates or blocks
inline constexpr const char* kPlayback = "AUDIO_PLAYBACK";

}  // namespace vokari::audio::error_kind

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

// The same failure, its message prefixed with where it happened.
inline Error with_context(std::string_view prefix, Error error) {
    error.message.insert(0, prefix);
    return error;
}

}  // namespace vokari::audio
