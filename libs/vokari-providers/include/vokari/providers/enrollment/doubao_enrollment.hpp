#pragma once
// Doubao's voice clone interface: the status of one voice slot and the training upload into it,
// and the saved clone made from a slot's status.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "vokari/providers/enrollment/enrollment_http.hpp"
#include "vokari/providers/provider_voices.hpp"

namespace vokari::providers::voice_enrollment::doubao {

inline constexpr std::string_view kClonePath = "/api/v3/tts";

struct DoubaoVoiceStatus {
    DoubaoVoiceSlot slot;
    std::optional<std::uint64_t> created_at_ms;
    std::string speaker_id;
    std::optional<std::string> demo_audio;
    std::optional<std::uint32_t> available_training_times;
    std::optional<std::uint32_t> model_type;
    DoubaoVoiceState state = DoubaoVoiceState::NotFound;
    bool operator==(const DoubaoVoiceStatus&) const = default;

    // A clone usable for translation, or why not.
    Result<DoubaoClonedVoice, Error> to_cloned_voice() const;
};

Result<void, Error> validate_slot(const DoubaoVoiceSlot& slot);
// The members that name the slot in a request.
Result<nlohmann::json, Error> slot_body(const DoubaoVoiceSlot& slot);
Result<DoubaoVoiceStatus, Error> parse_voice_status(const nlohmann::json& reply, const DoubaoVoiceSlot& slot,
                                                    bool result_unknown);
// The training upload's body; the reference, language, demo and text checks come first.
Result<nlohmann::json, Error> clone_body(const DoubaoVoiceSlot& slot, std::span<const std::uint8_t> wav,
                                         std::string_view language, const std::optional<std::string>& reference_text,
                                         const std::optional<std::string>& demo_text);

class DoubaoEnrollmentClient {
public:
    static Result<DoubaoEnrollmentClient, Error> create(std::string api_key, TransportOptions transport = {});
    // POST base + "/" + segment with a fresh X-Api-Request-Id.
    boost::asio::awaitable<Result<nlohmann::json, Error>> post(std::string segment, nlohmann::json body,
                                                               bool policy) const;
    boost::asio::awaitable<Result<DoubaoVoiceStatus, Error>> query_voice(DoubaoVoiceSlot slot) const;
    boost::asio::awaitable<Result<DoubaoVoiceStatus, Error>> clone_voice(
        DoubaoVoiceSlot slot, std::vector<std::uint8_t> wav, std::string language,
        std::optional<std::string> reference_text, std::optional<std::string> demo_text) const;

    const std::string& base_url() const { return base_url_; }

private:
    DoubaoEnrollmentClient(std::string base, std::string key, HttpClient http)
        : base_url_(std::move(base)), api_key_(std::move(key)), http_(std::move(http)) {}
    std::string base_url_;
    std::string api_key_;
    HttpClient http_;
};

}  // namespace vokari::providers::voice_enrollment::doubao
