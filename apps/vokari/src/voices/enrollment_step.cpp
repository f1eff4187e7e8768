#include "voices/enrollment_step.hpp"

namespace vokari::voices {

namespace enrollment = providers::voice_enrollment;

std::uint32_t creation_step(const Error& failure) {
    switch (failure.code) {
        case ErrorCode::VoiceSlotActive: return kCodeDoubaoActive;
        case ErrorCode::VoiceTrainingExhausted: return kCodeNoTrainingLeft;
        case ErrorCode::VoiceRetrainUnconfirmed: return kCodeRetrainUnconfirmed;
        case ErrorCode::VoiceCreationResultUnknown: return kCodeResultUnknown;
        default: return kCodeRequestFailed;
    }
}

Error failure_from_enrollment_error(const Error& error) {
    const bool check =
        error.code == ErrorCode::VoiceEnrollmentInvalid || error.code == ErrorCode::VoiceEnrollmentClientUnavailable;
    Error failure(enrollment::failure::result_unknown(error.code) ? ErrorCode::VoiceCreationResultUnknown
                                                                  : ErrorCode::VoiceCreationFailed,
                  error.message);
    if (check) failure.subject = error.message;
    return failure;
}

namespace {

boost::asio::awaitable<CreationResult> enroll_qwen(EnrollmentJob job, CreationTarget::Qwen target,
                                                   TransportOptions transport) {
    auto client = enrollment::qwen::QwenEnrollmentClient::create(job.api_key, target.scope, std::move(transport));
    if (!client) co_return failure_from_enrollment_error(client.error());
    std::string language = job.english ? "en" : "zh";
    std::optional<std::string> text;
    if (!job.reference_text.empty()) text = job.reference_text;
    std::vector<std::uint8_t> wav = job.wav ? *job.wav : std::vector<std::uint8_t>{};
    auto created = co_await client->create_voice(std::move(target.preferred_name), std::move(wav), std::move(language),
                                                 std::move(text));
    if (!created) co_return failure_from_enrollment_error(created.error());
    co_return std::move(*created);
}

boost::asio::awaitable<CreationResult> enroll_doubao(EnrollmentJob job, CreationTarget::Doubao target,
                                                     TransportOptions transport) {
    auto client = enrollment::doubao::DoubaoEnrollmentClient::create(job.api_key, std::move(transport));
    if (!client) co_return failure_from_enrollment_error(client.error());
    DoubaoVoiceSlot slot = target.slot;
    auto status = co_await client->query_voice(std::move(slot));
    if (!status) co_return failure_from_enrollment_error(status.error());
    switch (status->state) {
        case DoubaoVoiceState::Training:
            co_return std::move(*status);
        case DoubaoVoiceState::Active:
            co_return Error(ErrorCode::VoiceSlotActive);
        default:
            break;
    }
    if (status->available_training_times && *status->available_training_times == 0) {
        co_return Error(ErrorCode::VoiceTrainingExhausted);
    }
    const bool trained_before = status->state == DoubaoVoiceState::Ready || status->state == DoubaoVoiceState::Failed;
    if (trained_before && !job.retrain_confirmed) co_return Error(ErrorCode::VoiceRetrainUnconfirmed);
    std::string language = job.english ? "en" : "zh";
    std::optional<std::string> text;
    if (!job.reference_text.empty()) text = job.reference_text;
    std::optional<std::string> demo;
    if (!job.preview_text.empty()) demo = job.preview_text;
    std::vector<std::uint8_t> wav = job.wav ? *job.wav : std::vector<std::uint8_t>{};
    DoubaoVoiceSlot train_slot = target.slot;
    auto trained = co_await client->clone_voice(std::move(train_slot), std::move(wav), std::move(language),
                                                std::move(text), std::move(demo));
    if (!trained) co_return failure_from_enrollment_error(trained.error());
    co_return std::move(*trained);
}

}  // namespace

boost::asio::awaitable<CreationResult> enroll(EnrollmentJob job, TransportOptions transport) {
    if (auto* q = std::get_if<CreationTarget::Qwen>(&job.target.value)) {
        CreationTarget::Qwen target = *q;
        co_return co_await enroll_qwen(std::move(job), std::move(target), std::move(transport));
    }
    CreationTarget::Doubao target = std::get<CreationTarget::Doubao>(job.target.value);
    co_return co_await enroll_doubao(std::move(job), std::move(target), std::move(transport));
}

}  // namespace vokari::voices
