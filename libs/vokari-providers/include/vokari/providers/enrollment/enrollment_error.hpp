#pragma once
// The one error of the voice cloning requests and of the clone checks. Its text is the only form
// in which it leaves the enrollment code: users and logs see exactly that.
#include <cstdint>
#include <optional>
#include <string>

namespace vokari::providers::voice_enrollment {

struct VoiceEnrollmentError {
    // ClientUnavailable: the client could not be set up, so no request was made.
    enum class Kind : std::uint8_t { Invalid, MissingApiKey, RequestFailed, ServiceRejected, InvalidResponse, ClientUnavailable };

    Kind kind = Kind::Invalid;
    std::string message;              // Invalid
    bool timeout = false;             // RequestFailed
    std::uint16_t status = 0;         // ServiceRejected
    std::optional<std::string> code;  // ServiceRejected
    // The service may have acted although no usable answer came back.
    bool result_unknown = false;

    static VoiceEnrollmentError invalid(std::string message);
    static VoiceEnrollmentError missing_api_key();
    static VoiceEnrollmentError request_failed(bool timeout, bool result_unknown);
    static VoiceEnrollmentError service_rejected(std::uint16_t status, std::optional<std::string> code,
                                                 bool result_unknown);
    static VoiceEnrollmentError invalid_response(bool result_unknown);
    static VoiceEnrollmentError client_unavailable();

    std::string text() const;
    bool operator==(const VoiceEnrollmentError&) const = default;
};

}  // namespace vokari::providers::voice_enrollment
