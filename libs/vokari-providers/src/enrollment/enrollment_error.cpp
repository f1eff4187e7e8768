/*
 * Builds the Error values shared by the voice enrollment code, pairing an ErrorCode with a
 * message. Where a request may have taken effect although no usable answer came back,
 * result_unknown selects a separate code and is also written into the message, so callers can
 * branch on the code alone.
 */
#include "vokari/providers/enrollment/enrollment_error.hpp"

#include "vokari/core/quote.hpp"

namespace vokari::providers::voice_enrollment::failure {

namespace {
const char* flag_text(bool b) { return b ? "true" : "false"; }
}  // namespace

Error invalid(std::string message) { return Error(ErrorCode::VoiceEnrollmentInvalid, std::move(message)); }

Error missing_api_key() { return Error(ErrorCode::MissingApiKey, "voice enrollment api key is missing"); }

Error request_failed(bool timeout, bool result_unknown) {
    // Two flags give four codes: timeout=true with result_unknown=false, for example, gives
    // VoiceEnrollmentRequestTimeout.
    const ErrorCode code = timeout ? (result_unknown ? ErrorCode::VoiceEnrollmentRequestTimeoutResultUnknown
                                                     : ErrorCode::VoiceEnrollmentRequestTimeout)
                                   : (result_unknown ? ErrorCode::VoiceEnrollmentRequestFailedResultUnknown
                                                     : ErrorCode::VoiceEnrollmentRequestFailed);
    return Error(code, std::string("voice enrollment request failed (timeout=") + flag_text(timeout) +
                           ", result_unknown=" + flag_text(result_unknown) + ")");
}

Error service_rejected(std::uint16_t status, std::optional<std::string> code, bool result_unknown) {
    // The HTTP status is stored in the error as well as printed in its message.
    Error error(result_unknown ? ErrorCode::VoiceEnrollmentRejectedResultUnknown : ErrorCode::VoiceEnrollmentRejected,
                status,
                "voice enrollment rejected (HTTP " + std::to_string(status) + ", code=" + debug_option(code) +
                    ", result_unknown=" + flag_text(result_unknown) + ")");
    // The move has to come after the message is built, because debug_option reads the same code.
    // Without a code the subject is left as constructed.
    if (code) error.subject = std::move(*code);
    return error;
}

Error invalid_response(bool result_unknown) {
    return Error(result_unknown ? ErrorCode::VoiceEnrollmentResponseInvalidResultUnknown
                                : ErrorCode::VoiceEnrollmentResponseInvalid,
                 std::string("invalid voice enrollment response (result_unknown=") + flag_text(result_unknown) + ")");
}

Error client_unavailable() {
    return Error(ErrorCode::VoiceEnrollmentClientUnavailable, "cannot initialize voice enrollment client");
}

}  // namespace vokari::providers::voice_enrollment::failure
