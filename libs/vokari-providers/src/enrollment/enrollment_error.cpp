#include "vokari/providers/enrollment/enrollment_error.hpp"

#include "vokari/core/quote.hpp"

namespace vokari::providers::voice_enrollment {

namespace {
const char* flag_text(bool b) { return b ? "true" : "false"; }
}  // namespace

VoiceEnrollmentError VoiceEnrollmentError::invalid(std::string message) {
    return {Error(ErrorCode::VoiceEnrollmentInvalid, std::move(message))};
}

VoiceEnrollmentError VoiceEnrollmentError::missing_api_key() {
    return {Error(ErrorCode::MissingApiKey, "voice enrollment api key is missing")};
}

VoiceEnrollmentError VoiceEnrollmentError::request_failed(bool timeout, bool result_unknown) {
    return {Error(timeout ? ErrorCode::VoiceEnrollmentRequestTimeout : ErrorCode::VoiceEnrollmentRequestFailed,
                  std::string("voice enrollment request failed (timeout=") + flag_text(timeout) +
                      ", result_unknown=" + flag_text(result_unknown) + ")"),
            result_unknown};
}

VoiceEnrollmentError VoiceEnrollmentError::service_rejected(std::uint16_t status, std::optional<std::string> code,
                                                            bool result_unknown) {
    Error error(ErrorCode::VoiceEnrollmentRejected, status,
                "voice enrollment rejected (HTTP " + std::to_string(status) + ", code=" + debug_option(code) +
                    ", result_unknown=" + flag_text(result_unknown) + ")");
    if (code) error.subject = std::move(*code);
    return {std::move(error), result_unknown};
}

VoiceEnrollmentError VoiceEnrollmentError::invalid_response(bool result_unknown) {
    return {Error(ErrorCode::VoiceEnrollmentResponseInvalid,
                  std::string("invalid voice enrollment response (result_unknown=") + flag_text(result_unknown) + ")"),
            result_unknown};
}

VoiceEnrollmentError VoiceEnrollmentError::client_unavailable() {
    return {Error(ErrorCode::VoiceEnrollmentClientUnavailable, "cannot initialize voice enrollment client")};
}

}  // namespace vokari::providers::voice_enrollment
