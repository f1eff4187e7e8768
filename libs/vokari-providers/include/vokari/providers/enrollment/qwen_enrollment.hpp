#pragma once
// Creating a cloned voice at Qwen's voice customization service with the user's own key. The
// voice is bound to the live-translation model and to the user's region and workspace.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "vokari/providers/enrollment/enrollment_http.hpp"
#include "vokari/providers/provider_voices.hpp"

namespace vokari::providers::voice_enrollment::qwen {

inline constexpr std::string_view kCustomizationPath = "/api/v1/services/audio/tts/customization";

// Empty, or a DNS label: 1 to 63 of [a-z0-9-], no '-' at either end.
Result<void, Error> validate_workspace(std::string_view workspace_id);

// "https://" + the region's host (or "<workspace>.<region code><domain>") + the customization path.
Result<std::string, Error> customization_url(const QwenVoiceScope& scope);

// The clone check as an error value ("invalid qwen voice workspace", ...).
Result<void, Error> check_cloned_voice(const QwenClonedVoice& voice, const QwenVoiceScope& scope);

// 1 to 16 ASCII letters, digits or underscores.
bool valid_preferred_name(std::string_view name);

// The "output" member of a creation reply as a voice of `scope`.
Result<QwenClonedVoice, Error> parse_created_voice(const nlohmann::json& output, const QwenVoiceScope& scope,
                                                   bool result_unknown);

// The creation request's body; the checks of the name, language and text come first.
Result<nlohmann::json, Error> creation_body(std::string_view preferred_name, std::span<const std::uint8_t> wav,
                                            std::string_view language,
                                            const std::optional<std::string>& reference_text);

class QwenEnrollmentClient {
public:
    static Result<QwenEnrollmentClient, Error> create(std::string api_key, QwenVoiceScope scope,
                                                      TransportOptions transport = {});
    // Never retried: a failure whose result is unknown may mean that the voice exists.
    boost::asio::awaitable<Result<QwenClonedVoice, Error>> create_voice(
        std::string preferred_name, std::vector<std::uint8_t> wav, std::string language,
        std::optional<std::string> reference_text) const;

    const std::string& url() const { return url_; }

private:
    QwenEnrollmentClient(std::string url, std::string key, QwenVoiceScope scope, HttpClient http)
        : url_(std::move(url)), api_key_(std::move(key)), scope_(std::move(scope)), http_(std::move(http)) {}
    std::string url_;
    std::string api_key_;
    QwenVoiceScope scope_;
    HttpClient http_;
};

}  // namespace vokari::providers::voice_enrollment::qwen
