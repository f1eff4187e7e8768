#include "vokari/providers/enrollment/enrollment_error.hpp"

#include "vokari/core/quote.hpp"

namespace vokari::providers::voice_enrollment {

namespace {
const char* flag_text(bool b) { return b ? "true" : "false"; }
}  // namespace

VoiceEnrollmentError VoiceEnrollmentError::invalid(std::string message) {
    VoiceEnrollmentError e;
    e.kind = Kind::Invalid;
    e.message = std::move(message);
    return e;
}

VoiceEnrollmentError VoiceEnrollmentError::missing_api_key() {
    VoiceEnrollmentError e;
    e.kind = Kind::MissingApiKey;
    return e;
}

VoiceEnrollmentError VoiceEnrollmentError::request_failed(bool timeout, bool result_unknown) {
    VoiceEnrollmentError e;
    e.kind = Kind::RequestFailed;
    e.timeout = timeout;
    e.result_unknown = result_unknown;
    return e;
}

VoiceEnrollmentError VoiceEnrollmentError::service_rejected(std::uint16_t status, std::optional<std::string> code,
                                                            bool result_unknown) {
    VoiceEnrollmentError e;
    e.kind = Kind::ServiceRejected;
    e.status = status;
    e.code = std::move(code);
    e.result_unknown = result_unknown;
    return e;
}

VoiceEnrollmentError VoiceEnrollmentError::invalid_response(bool result_unknown) {
    VoiceEnrollmentError e;
    e.kind = Kind::InvalidResponse;
    e.result_unknown = result_unknown;
    return e;
}

VoiceEnrollmentError VoiceEnrollmentError::client_unavailable() {
    VoiceEnrollmentError e;
    e.kind = Kind::ClientUnavailable;
    return e;
}

std::string VoiceEnrollmentError::text() const {
    switch (kind) {
        case Kind::ClientUnavailable:
            return "cannot initialize voice enrollment client";
        case Kind::Invalid:
            return message;
        case Kind::MissingApiKey:
            return "voice enrollment api key is missing";
        case Kind::RequestFailed:
            return std::string("voice enrollment request failed (timeout=") + flag_text(timeout) +
                   ", result_unknown=" + flag_text(result_unknown) + ")";
        case Kind::ServiceRejected:
            return "voice enrollment rejected (HTTP " + std::to_string(status) + ", code=" + debug_option(code) +
                   ", result_unknown=" + flag_text(result_unknown) + ")";
        case Kind::InvalidResponse:
            return std::string("invalid voice enrollment response (result_unknown=") + flag_text(result_unknown) + ")";
    }
    return message;
}

}  // namespace vokari::providers::voice_enrollment
