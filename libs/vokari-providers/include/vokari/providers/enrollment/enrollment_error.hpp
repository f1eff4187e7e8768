#pragma once
// The failures of the voice cloning requests and of the clone checks. Their message is the only
// text in which they leave the enrollment code: users and logs see exactly that.
#include <cstdint>
#include <optional>
#include <string>

#include "vokari/core/result.hpp"

namespace vokari::providers::voice_enrollment::failure {

// What failed is the code: MissingApiKey or one of the VoiceEnrollment codes (a rejection carries
// the HTTP status as its number and the service's own code as its subject). A request that the
// service may have carried out although no usable answer came back has its kind's ResultUnknown
// code, so that a caller never repeats it blindly.
Error invalid(std::string message);
Error missing_api_key();
Error request_failed(bool timeout, bool result_unknown);
Error service_rejected(std::uint16_t status, std::optional<std::string> code, bool result_unknown);
Error invalid_response(bool result_unknown);
Error client_unavailable();

// Whether the service may have done what was asked.
constexpr bool result_unknown(ErrorCode code) {
    switch (code) {
        case ErrorCode::VoiceEnrollmentRequestFailedResultUnknown:
        case ErrorCode::VoiceEnrollmentRequestTimeoutResultUnknown:
        case ErrorCode::VoiceEnrollmentRejectedResultUnknown:
        case ErrorCode::VoiceEnrollmentResponseInvalidResultUnknown: return true;
        default: return false;
    }
}

}  // namespace vokari::providers::voice_enrollment::failure
