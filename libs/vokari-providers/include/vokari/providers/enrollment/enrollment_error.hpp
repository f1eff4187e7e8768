#pragma once
// The one error of the voice cloning requests and of the clone checks. Its text is the only form
// in which it leaves the enrollment code: users and logs see exactly that.
#include <cstdint>
#include <optional>
#include <string>

#include "vokari/core/result.hpp"

namespace vokari::providers::voice_enrollment {

// What failed is the error's code: MissingApiKey or one of the VoiceEnrollment codes (a rejection
// carries the HTTP status as its number and the service's own code as its subject); its message is
// the text. Beside it, whether the service may have acted although no usable answer came back.
struct VoiceEnrollmentError {
    Error error;
    bool result_unknown = false;

    static VoiceEnrollmentError invalid(std::string message);
    static VoiceEnrollmentError missing_api_key();
    static VoiceEnrollmentError request_failed(bool timeout, bool result_unknown);
    static VoiceEnrollmentError service_rejected(std::uint16_t status, std::optional<std::string> code,
                                                 bool result_unknown);
    static VoiceEnrollmentError invalid_response(bool result_unknown);
    static VoiceEnrollmentError client_unavailable();

    const std::string& text() const { return error.message; }
    bool operator==(const VoiceEnrollmentError&) const = default;
};

}  // namespace vokari::providers::voice_enrollment
