/*
 * Creates cloned voices through the qwen customization endpoint. The scope, a region with an
 * optional workspace, fixes the URL when the client is created, and each returned voice is checked
 * against that same scope. create_voice builds the body, sends it, and passes the output object of
 * the reply to parse_created_voice. Input errors are found before sending; once the request has
 * gone out, an unusable reply is reported with an unknown result.
 */
#include "vokari/providers/enrollment/qwen_enrollment.hpp"

#include "vokari/core/utf8.hpp"
#include "vokari/providers/base64.hpp"
#include "vokari/providers/provider_hosts.hpp"
#include "vokari/providers/qwen/qwen_protocol.hpp"

namespace vokari::providers::voice_enrollment::qwen {

Result<void, Error> validate_workspace(std::string_view workspace_id) {
    // An empty id is valid and means the region's shared host. Any other id becomes the first
    // label of a host name in customization_url, so it must be a DNS label.
    if (workspace_id.empty() || providers::qwen::is_dns_label(workspace_id)) return {};
    return Err(failure::invalid("invalid qwen voice workspace"));
}

Result<std::string, Error> customization_url(const QwenVoiceScope& scope) {
    VOKARI_TRY_STATUS(validate_workspace(scope.workspace_id));
    const bool intl = scope.region == QwenRegion::Intl;
    std::string host;
    if (scope.workspace_id.empty()) {
        host = std::string(intl ? hosts::qwen_intl() : hosts::qwen_beijing());
    } else {
        // The id and the domain constant are joined as they are, so the constant has to bring its
        // own leading dot.
        host = scope.workspace_id + std::string(intl ? hosts::kQwenIntlWorkspaceDomain : hosts::kQwenBeijingWorkspaceDomain);
    }
    return "https://" + host + std::string(kCustomizationPath);
}

Result<void, Error> check_cloned_voice(const QwenClonedVoice& voice, const QwenVoiceScope& scope) {
    // validate_cloned_voice returns a message when it refuses the voice and nothing when it
    // accepts it, so a true condition here is the failure.
    if (auto refused = validate_cloned_voice(voice, scope.workspace_id, scope.region)) {
        return Err(failure::invalid(std::move(*refused)));
    }
    return {};
}

bool valid_preferred_name(std::string_view name) {
    // Bytes are counted, which equals characters here because the loop admits ASCII only. A hyphen
    // is refused, unlike in doubao speaker ids.
    if (name.empty() || name.size() > 16) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

Result<QwenClonedVoice, Error> parse_created_voice(const nlohmann::json& output, const QwenVoiceScope& scope,
                                                   bool result_unknown) {
    const auto bad = failure::invalid_response(result_unknown);
    if (!output.is_object()) return Err(bad);
    auto voice_it = output.find("voice");
    auto model_it = output.find("target_model");
    if (voice_it == output.end() || !voice_it->is_string()) return Err(bad);
    if (model_it == output.end() || !model_it->is_string()) return Err(bad);
    QwenClonedVoice voice;
    voice.voice_id = voice_it->get<std::string>();
    voice.target_model = model_it->get<std::string>();
    // The creation time is optional: if it is missing, not a string or longer than 64 bytes, it is
    // left out and the voice is still returned.
    if (auto created = output.find("gmt_create"); created != output.end() && created->is_string()) {
        auto text = created->get<std::string>();
        if (text.size() <= 64) voice.created_at = std::move(text);
    }
    voice.scope = scope;
    // The scope is ours, while the id and model come from the service. A mismatch is therefore
    // reported as an invalid response, not as invalid input, and the detailed message is dropped.
    if (!check_cloned_voice(voice, scope)) return Err(bad);
    return voice;
}

Result<nlohmann::json, Error> creation_body(std::string_view preferred_name, std::span<const std::uint8_t> wav,
                                            std::string_view language,
                                            const std::optional<std::string>& reference_text) {
    // Passing true adds the qwen size limit to the general WAV checks; it runs first, so an
    // oversized file is refused before it is encoded.
    VOKARI_TRY_STATUS(check_reference_wav(wav, true));
    if (!valid_preferred_name(preferred_name)) {
        return Err(failure::invalid("qwen voice name must be 1..16 ASCII letters, digits or underscores"));
    }
    if (language != "zh" && language != "en") {
        return Err(failure::invalid("voice reference language must be zh or en"));
    }
    nlohmann::json input = nlohmann::json::object();
    input["action"] = "create";
    // The audio goes out as a data URL with its media type in front, where the doubao body carries
    // bare base64 and a separate format field.
    input["audio"] = {{"data", "data:audio/wav;base64," + base64::encode(wav)}};
    input["language"] = std::string(language);
    input["preferred_name"] = std::string(preferred_name);
    input["target_model"] = std::string(providers::qwen::kModel);
    // Left out when absent; a text of exactly kReferenceTextLimit still passes.
    if (reference_text) {
        if (utf8::count(*reference_text) > kReferenceTextLimit) {
            return Err(failure::invalid("voice reference text is too long"));
        }
        input["text"] = *reference_text;
    }
    nlohmann::json body = nlohmann::json::object();
    body["input"] = std::move(input);
    body["model"] = "qwen-voice-enrollment";
    body["parameters"] = {{"voice_clone_mode", "normal"}};
    return body;
}

Result<QwenEnrollmentClient, Error> QwenEnrollmentClient::create(std::string api_key, QwenVoiceScope scope,
                                                                 TransportOptions transport) {
    // The blank key test has to happen here on the bare key: in create_voice the Bearer prefix is
    // already in front, so the text there is not blank even if the key is.
    VOKARI_TRY_STATUS(api_key_header(api_key));
    VOKARI_TRY(auto url, customization_url(scope));
    VOKARI_TRY(auto http, http_client(std::move(transport)));
    // The URL was computed from scope above, so scope can be moved now; the client keeps it to
    // check the voices it gets back.
    return QwenEnrollmentClient(std::move(url), std::move(api_key), std::move(scope), std::move(http));
}

boost::asio::awaitable<Result<QwenClonedVoice, Error>> QwenEnrollmentClient::create_voice(
    std::string preferred_name, std::vector<std::uint8_t> wav, std::string language,
    std::optional<std::string> reference_text) const {
    auto body = creation_body(preferred_name, wav, language, reference_text);
    if (!body) co_return Err(std::move(body).error());
    auto header = api_key_header("Bearer " + api_key_);
    if (!header) co_return Err(std::move(header).error());
    JsonRequest request;
    request.url = url_;
    request.secret_headers.emplace_back("Authorization", std::move(*header));
    request.body = std::move(*body);
    // This is the key without the Bearer prefix, the form in which read_reply is to know it.
    std::string key = api_key_;
    auto reply = co_await http_.send_json(std::move(request), std::move(key), true);
    if (!reply) co_return Err(std::move(reply).error());
    auto output = reply->find("output");
    // On a reply that is not an object, find returns end, so an array or a bare string ends here
    // as an invalid response. The flag is true because the voice may exist by now.
    if (!reply->is_object() || output == reply->end()) co_return Err(failure::invalid_response(true));
    co_return parse_created_voice(*output, scope_, true);
}

}  // namespace vokari::providers::voice_enrollment::qwen
