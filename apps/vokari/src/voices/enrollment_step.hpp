#pragma once
// The enrollment step of one voice creation job: the provider's requests in order, the Doubao
// slot rules that decide whether a slot may be trained, and every error made the job's failure.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "settings/saved_voices.hpp"
#include "vokari/providers/enrollment/doubao_enrollment.hpp"
#include "vokari/providers/enrollment/qwen_enrollment.hpp"

namespace vokari::voices {

using providers::voice_enrollment::TransportOptions;
using providers::voice_enrollment::doubao::DoubaoVoiceStatus;

// Status codes of the creation page that the step itself produces.
inline constexpr std::uint32_t kCodeDoubaoActive = 5;
inline constexpr std::uint32_t kCodeNoTrainingLeft = 7;
inline constexpr std::uint32_t kCodeRetrainUnconfirmed = 8;
inline constexpr std::uint32_t kCodeResultUnknown = 9;
inline constexpr std::uint32_t kCodeRequestFailed = 10;

// A creation that gave no voice fails with one of a voice creation's codes: the request's words
// as the message, for the log; as the subject a check's fixed text that the page shows beside the
// code's own, never the fields of a request's failure (the code's text says what the user can do).
using CreationResult = std::variant<Error, QwenClonedVoice, DoubaoVoiceStatus>;

// The creation page's status code of a failed creation.
std::uint32_t creation_step(const Error& failure);

struct EnrollmentJob {
    std::string api_key;
    CreationTarget target;
    std::shared_ptr<const std::vector<std::uint8_t>> wav;
    bool english = false;
    std::string reference_text;  // empty: none
    std::string preview_text;    // Doubao's demo text; empty: none
    bool retrain_confirmed = false;
};

// A voice service request's failure as the creation's.
Error failure_from_enrollment_error(const Error& error);

boost::asio::awaitable<CreationResult> enroll(EnrollmentJob job, TransportOptions transport);

}  // namespace vokari::voices
