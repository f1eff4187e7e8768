/*
 * Builds voice cloning and status requests for the doubao service and reads the replies. Two
 * coroutines, query_voice and clone_voice, turn a slot into a JSON body, send it through post, and
 * hand the reply to parse_voice_status together with the same slot, so that the answer can be
 * matched with the voice that was asked for. Bodies are built and checked before anything is sent,
 * which means bad input costs no request. The flag given to post decides whether a later failure
 * is reported with an unknown result.
 */
#include "vokari/providers/enrollment/doubao_enrollment.hpp"

#include "vokari/core/utf8.hpp"
#include "vokari/providers/base64.hpp"
#include "vokari/providers/provider_hosts.hpp"

namespace vokari::providers::voice_enrollment::doubao {

namespace {

// Accepts 1 to 256 bytes of ASCII letters, digits, hyphen, dot and underscore. The ranges are
// spelled out, so the outcome doesn't depend on the locale.
bool speaker_chars(std::string_view id) {
    if (id.empty() || id.size() > 256) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Returns a reference into the slot, valid only as long as the slot is. The second std::get relies
// on Prepaid and Postpaid being the alternatives in use.
const std::string& slot_id(const DoubaoVoiceSlot& slot) {
    if (const auto* pre = std::get_if<DoubaoVoiceSlot::Prepaid>(&slot.value)) return pre->speaker_id;
    return std::get<DoubaoVoiceSlot::Postpaid>(slot.value).custom_speaker_id;
}

std::optional<std::uint64_t> non_negative(const nlohmann::json& value) {
    // The unsigned case comes first because a value above the signed 64-bit maximum would not
    // survive being read as int64. A negative number, a fraction or a string gives nullopt.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return std::nullopt;
}

}  // namespace

Result<void, Error> validate_slot(const DoubaoVoiceSlot& slot) {
    if (auto e = voice_enrollment::doubao::invalid_slot(slot)) return Err(failure::invalid(std::move(*e)));
    return {};
}

Result<nlohmann::json, Error> slot_body(const DoubaoVoiceSlot& slot) {
    VOKARI_TRY_STATUS(validate_slot(slot));
    nlohmann::json body = nlohmann::json::object();
    if (const auto* pre = std::get_if<DoubaoVoiceSlot::Prepaid>(&slot.value)) {
        body["speaker_id"] = pre->speaker_id;
    } else {
        // A postpaid slot sends the literal text custom_speaker_id as its speaker_id and the
        // chosen id in a field of its own: for the id my_voice the body is
        // speaker_id=custom_speaker_id, custom_speaker_id=my_voice.
        body["speaker_id"] = "custom_speaker_id";
        body["custom_speaker_id"] = std::get<DoubaoVoiceSlot::Postpaid>(slot.value).custom_speaker_id;
    }
    return body;
}

Result<DoubaoVoiceStatus, Error> parse_voice_status(const nlohmann::json& reply, const DoubaoVoiceSlot& slot,
                                                    bool result_unknown) {
    const auto bad = failure::invalid_response(result_unknown);
    if (!reply.is_object()) return Err(bad);
    DoubaoVoiceStatus status;
    auto state_it = reply.find("status");
    if (state_it == reply.end()) return Err(bad);
    auto state = non_negative(*state_it);
    // Only 0 to 4 may reach the enum cast below; 5 or more, a negative number or a non-integer
    // makes the whole reply invalid.
    if (!state || *state >= 5) return Err(bad);
    status.state = static_cast<DoubaoVoiceState>(*state);
    if (auto it = reply.find("speaker_id"); it != reply.end() && it->is_string() && !it->get<std::string>().empty()) {
        status.speaker_id = it->get<std::string>();
    } else if (status.state == DoubaoVoiceState::NotFound) {
        status.speaker_id = slot_id(slot);
    } else {
        return Err(bad);
    }
    if (!speaker_chars(status.speaker_id)) return Err(bad);
    // For a postpaid slot the returned speaker_id may differ from the custom id, so it is the
    // echoed custom_speaker_id that must match, and only if the reply holds it as a string. A
    // prepaid slot has one id, which must come back unchanged.
    if (std::holds_alternative<DoubaoVoiceSlot::Postpaid>(slot.value)) {
        if (auto it = reply.find("custom_speaker_id"); it != reply.end() && it->is_string() &&
                                                       it->get<std::string>() != slot_id(slot)) {
            return Err(bad);
        }
    } else if (status.speaker_id != slot_id(slot)) {
        return Err(bad);
    }
    if (auto it = reply.find("speaker_status"); it != reply.end() && it->is_array()) {
        for (const auto& entry : *it) {
            if (!entry.is_object()) continue;
            auto model = entry.find("model_type");
            // The first entry with model_type 5 is used and the search stops there. If there is
            // none, model_type stays unset and to_cloned_voice will refuse the status.
            if (model == entry.end() || !model->is_number_integer() || *model != 5) continue;
            status.model_type = 5;
            // Demo audio is optional: a string over 8192 bytes is dropped without failing the
            // reply.
            if (auto demo = entry.find("demo_audio"); demo != entry.end() && demo->is_string() &&
                                                      demo->get<std::string>().size() <= 8192) {
                status.demo_audio = demo->get<std::string>();
            }
            break;
        }
    }
    if (auto it = reply.find("available_training_times"); it != reply.end()) {
        // The count must fit 32 bits: 4294967295 is kept, while 4294967296 is left out instead of
        // being cut down to 0.
        if (auto n = non_negative(*it); n && *n <= 0xFFFFFFFFull) status.available_training_times = static_cast<std::uint32_t>(*n);
    }
    if (auto it = reply.find("create_time"); it != reply.end()) status.created_at_ms = non_negative(*it);
    status.slot = slot;
    return status;
}

Result<DoubaoClonedVoice, Error> DoubaoVoiceStatus::to_cloned_voice() const {
    // parse_voice_status succeeds without a model, for instance when speaker_status is absent, so
    // the conversion has to test for it before the dereference below.
    if (!model_type) return Err(failure::invalid("doubao voice model is unavailable"));
    DoubaoClonedVoice clone{slot, speaker_id, state, *model_type, created_at_ms};
    if (auto e = voice_enrollment::doubao::clone_speaker(clone)) return Err(failure::invalid(std::move(*e)));
    return clone;
}

Result<nlohmann::json, Error> clone_body(const DoubaoVoiceSlot& slot, std::span<const std::uint8_t> wav,
                                         std::string_view language, const std::optional<std::string>& reference_text,
                                         const std::optional<std::string>& demo_text) {
    VOKARI_TRY_STATUS(check_reference_wav(wav, false));
    if (language != "zh" && language != "en") {
        return Err(failure::invalid("voice reference language must be zh or en"));
    }
    // An empty demo text counts as none given, so it skips the length check and is not sent.
    const bool has_demo = demo_text && !demo_text->empty();
    if (has_demo) {
        const auto n = utf8::count(*demo_text);
        if (n < 4 || n > 300) return Err(failure::invalid("doubao demo text must contain 4..300 characters"));
    }
    VOKARI_TRY(auto body, slot_body(slot));
    body["audio"] = {{"data", base64::encode(wav)}, {"format", "wav"}};
    // The service takes the language as a number. This two-way choice relies on the check above,
    // since without it any other language would be sent as 1.
    body["language"] = language == "zh" ? 0 : 1;
    if (has_demo) body["extra_params"] = {{"demo_text", *demo_text}};
    // Unlike the demo text, a reference text that is present but empty still goes out as text.
    if (reference_text) {
        if (utf8::count(*reference_text) > kReferenceTextLimit) {
            return Err(failure::invalid("voice reference text is too long"));
        }
        body["text"] = *reference_text;
    }
    return body;
}

Result<DoubaoEnrollmentClient, Error> DoubaoEnrollmentClient::create(std::string api_key, TransportOptions transport) {
    // The key is checked here so that a blank or malformed one fails at creation; the header
    // itself is discarded and built again for each request in post.
    VOKARI_TRY_STATUS(api_key_header(api_key));
    VOKARI_TRY(auto http, http_client(std::move(transport)));
    return DoubaoEnrollmentClient("https://" + std::string(hosts::doubao()) + std::string(kClonePath),
                                  std::move(api_key), std::move(http));
}

boost::asio::awaitable<Result<nlohmann::json, Error>> DoubaoEnrollmentClient::post(std::string segment,
                                                                                   nlohmann::json body,
                                                                                   bool policy) const {
    auto header = api_key_header(api_key_);
    if (!header) co_return Err(std::move(header).error());
    JsonRequest request;
    request.url = base_url_ + "/" + segment;
    request.secret_headers.emplace_back("X-Api-Key", std::move(*header));
    // Each call gets a fresh id, so two requests with the same body can still be told apart.
    request.headers.emplace_back("X-Api-Request-Id", new_uuid_v4());
    request.body = std::move(body);
    // The bare key travels beside the header because read_reply needs it when it reads the
    // service's error code. It is a copy, as the client keeps its own for later calls.
    std::string key = api_key_;
    co_return co_await http_.send_json(std::move(request), std::move(key), policy);
}

boost::asio::awaitable<Result<DoubaoVoiceStatus, Error>> DoubaoEnrollmentClient::query_voice(
    DoubaoVoiceSlot slot) const {
    auto body = slot_body(slot);
    if (!body) co_return Err(std::move(body).error());
    std::string segment = "get_voice";
    // A query passes false: its failures are reported with a known result.
    auto reply = co_await post(std::move(segment), std::move(*body), false);
    if (!reply) co_return Err(std::move(reply).error());
    co_return parse_voice_status(*reply, slot, false);
}

boost::asio::awaitable<Result<DoubaoVoiceStatus, Error>> DoubaoEnrollmentClient::clone_voice(
    DoubaoVoiceSlot slot, std::vector<std::uint8_t> wav, std::string language,
    std::optional<std::string> reference_text, std::optional<std::string> demo_text) const {
    auto body = clone_body(slot, wav, language, reference_text, demo_text);
    if (!body) co_return Err(std::move(body).error());
    std::string segment = "voice_clone";
    // A clone passes true: after a timeout once the request is being written, the service may
    // already have accepted the audio, and the error says so.
    auto reply = co_await post(std::move(segment), std::move(*body), true);
    if (!reply) co_return Err(std::move(reply).error());
    // The flag is true here too, since a successful reply that can't be understood leaves the
    // state of the clone open.
    co_return parse_voice_status(*reply, slot, true);
}

}  // namespace vokari::providers::voice_enrollment::doubao
