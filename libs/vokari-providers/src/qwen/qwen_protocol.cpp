/*
 * Builds the JSON messages for a Qwen realtime session and turns the service's events into the
 * program's own values. During setup, read_setup_event tells the caller when to send the
 * configuration and when the update has arrived; confirm_voice and config_line then read the text
 * of that update. After that, read_server_event maps each event to one ServerMessage, trying the
 * quick audio reader before a full parse. No session state is held here, so the caller keeps the
 * phase and passes it in.
 */
#include "vokari/providers/qwen/qwen_protocol.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "../provider_json.hpp"
#include "vokari/api/languages.hpp"
#include "vokari/providers/base64.hpp"
#include "vokari/providers/provider_hosts.hpp"

namespace vokari::providers::qwen {

using detail::Json;

namespace {

constexpr std::array<std::string_view, 6> kBuiltinVoices{"Tina", "Cindy", "Ethan", "Serena", "Harvey", "Raymond"};

bool listed(std::span<const std::string_view> list, std::string_view code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

// The voice goes where the service's public reference reads it, "voice" of the session itself,
// and under "audio.output" as well for a service that reads it there. A voice that is neither
// built-in nor the real-time clone is a pre-created one, which the reference selects with cloning
// on and a frequency of "never".
Json update_object(std::string_view target_language, std::string_view voice) {
    Json audio = {{"output", {{"voice", voice}}}};
    // Three forms result: "Tina" gets turn detection and no clone fields, kCloneVoice gets
    // neither, and any other name gets the clone fields without turn detection.
    const bool builtin = is_builtin_voice(voice);
    if (builtin) audio["input"] = {{"turn_detection", {{"type", "server_vad"}}}};
    // `audio` is moved into the session here, so additions to it belong above this point.
    Json session = {
        {"audio", std::move(audio)},
        {"output_modalities", Json::array({"text", "audio"})},
        {"translation", {{"language", target_language}}},
        {"voice", voice},
    };
    if (!builtin && voice != kCloneVoice) {
        session["enable_voice_clone"] = true;
        session["voice_clone_options"] = {{"frequency", "never"}};
    }
    return {{"session", std::move(session)}, {"type", "session.update"}};
}

// A missing or non-string "type" becomes an empty string, which equals none of the event names, so
// the readers ignore such a message.
std::string message_type(const Json& message) {
    const std::string* type = detail::find_string(message, {"type"});
    return type ? *type : std::string();
}

// A counter taken only when it is a finite number that is not negative.
std::optional<double> counter(const Json& usage, std::initializer_list<std::string_view> path) {
    const Json* v = detail::find_path(usage, path);
    // A missing, negative or non-numeric counter stays empty instead of becoming 0, so "not
    // reported" and "reported as 0" remain distinct.
    if (!v || !v->is_number()) return std::nullopt;
    double d = v->get<double>();
    if (!std::isfinite(d) || d < 0) return std::nullopt;
    return d;
}

std::optional<ProviderEvent::Usage> usage_of(const Json& message) {
    const Json* usage = detail::find_path(message, {"response", "usage"});
    if (!usage || !usage->is_object()) return std::nullopt;
    TokenUsage u;
    u.total_tokens = counter(*usage, {"total_tokens"});
    u.input_tokens = counter(*usage, {"input_tokens"});
    u.output_tokens = counter(*usage, {"output_tokens"});
    u.input_audio_tokens = counter(*usage, {"input_tokens_details", "audio_tokens"});
    u.input_text_tokens = counter(*usage, {"input_tokens_details", "text_tokens"});
    u.input_image_tokens = counter(*usage, {"input_tokens_details", "image_tokens"});
    u.output_audio_tokens = counter(*usage, {"output_tokens_details", "audio_tokens"});
    u.output_text_tokens = counter(*usage, {"output_tokens_details", "text_tokens"});
    // Tests presence, not value, so a reported 0 counts. One counter is enough, except
    // input_tokens or output_tokens alone: input 10 by itself gives nothing, while input 10 with
    // output 5 passes and total_tokens stays empty, since no sum is filled in.
    bool has_total = u.total_tokens || (u.input_tokens && u.output_tokens) || u.input_audio_tokens ||
                     u.input_text_tokens || u.input_image_tokens || u.output_audio_tokens || u.output_text_tokens;
    const std::string* id = detail::find_string(message, {"response", "id"});
    if (!has_total || !id || id->empty()) return std::nullopt;
    // Each "response.done" counts its own response only: reported as an increment, and the
    // response id keeps a repeated report from being counted twice.
    return ProviderEvent::Usage{u, *id, false};
}

}  // namespace

// The match is case-sensitive: "tina" is not built-in, and update_object would treat it as a
// pre-created voice.
bool is_builtin_voice(std::string_view voice) { return listed(kBuiltinVoices, voice); }

bool is_target_language(std::string_view code) {
    return listed(api::service_target_languages(api::ProviderKind::Qwen), code);
}

bool is_input_language(std::string_view code) {
    return listed(api::service_source_languages(api::ProviderKind::Qwen), code);
}

ProviderResult<std::string> session_url(const std::optional<std::string>& endpoint_override,
                                        const std::optional<std::string>& workspace_id,
                                        std::optional<Region> region) {
    // An override is returned as it stands, with no model added, and neither the workspace nor the
    // region is looked at.
    if (endpoint_override) return *endpoint_override;
    bool scoped = workspace_id && !workspace_id->empty();
    // The id becomes the front of the host name, where a '/' or '.' would change which host is
    // addressed.
    if (scoped && !is_dns_label(*workspace_id)) return Err(ProviderError::message_error("invalid qwen workspace id"));
    if (!region) return Err(ProviderError::message_error("qwen region is not selected"));
    bool beijing = *region == Region::Beijing;
    std::string host;
    if (scoped) {
        host = *workspace_id + std::string(beijing ? hosts::kQwenBeijingWorkspaceDomain : hosts::kQwenIntlWorkspaceDomain);
    } else {
        host = std::string(beijing ? hosts::qwen_beijing() : hosts::qwen_intl());
    }
    return fmt::format("wss://{}/api-ws/v1/realtime?model={}", host, kModel);
}

std::string session_update(std::string_view target_language, std::string_view voice) {
    return detail::dump_compact(update_object(target_language, voice));
}

std::string voice_clone_options(std::string_view target_language) {
    // update_object leaves the clone fields out for kCloneVoice, so they are added here, with
    // "always" where a pre-created voice has "never". The result is the whole session.update
    // message, not the options alone.
    Json update = update_object(target_language, kCloneVoice);
    update["session"]["enable_voice_clone"] = true;
    update["session"]["voice_clone_options"] = {{"frequency", "always"}};
    return detail::dump_compact(update);
}

std::string audio_append_message(std::string_view base64_audio) {
    return detail::dump_compact(Json{{"audio", base64_audio}, {"type", "input_audio_buffer.append"}});
}

std::string audio_message_text(std::span<const std::uint8_t> pcm) {
    // Gives the same text as audio_append_message would for the encoded bytes: the members stand
    // in name order, as dump_compact writes them. The bytes 00 01 02 become "audio":"AAEC".
    return detail::with_base64(R"({"audio":")", pcm, R"(","type":"input_audio_buffer.append"})");
}

std::string session_finish_message() { return detail::dump_compact(Json{{"type", "session.finish"}}); }

SetupStep read_setup_event(SetupPhase phase, std::string_view text) {
    auto message = detail::parse_json(text);
    if (!message) return SetupStep::Ignore;
    std::string type = message_type(*message);
    // Tested before the phase, so an error is reported in either one.
    if (type == "error") return SetupStep::Error;
    // An event that belongs to the other phase is ignored. The phase is not advanced here: unless
    // the caller moves to AwaitUpdated after sending the configuration, "session.updated" goes
    // unnoticed.
    if (phase == SetupPhase::AwaitCreated && type == "session.created") return SetupStep::SendConfiguration;
    if (phase == SetupPhase::AwaitUpdated && type == "session.updated") return SetupStep::Updated;
    return SetupStep::Ignore;
}

std::optional<std::string> config_line(std::uint64_t session, std::string_view updated_text, bool builtin_voice) {
    auto message = detail::parse_json(updated_text);
    if (!message) return std::nullopt;
    // The service reports its settings nested under "audio", or flat beside the other session fields.
    const Json* detection = detail::find_path(*message, {"session", "audio", "input", "turn_detection"});
    // The flat place is read only when the nested one is absent. A nested null counts as found and
    // leaves both defaults in the line.
    if (!detection) detection = detail::find_path(*message, {"session", "turn_detection"});
    std::string turn = "unspecified";
    std::string silence = "None";
    if (detection) {
        const std::string* type = detail::find_string(*detection, {"type"});
        // Other types are written as "unspecified", so no free text from the service enters the
        // line.
        if (type && (*type == "server_vad" || *type == "speaker_detection")) turn = *type;
        const Json* ms = detail::find_path(*detection, {"silence_duration_ms"});
        // The parser holds 800 as unsigned, giving "Some(800)". A negative value, or one with a
        // fraction such as 800.0, leaves "None".
        if (ms && ms->is_number_unsigned()) {
            silence = fmt::format("Some({})", ms->get<std::uint64_t>());
        } else if (ms && ms->is_number_integer() && ms->get<std::int64_t>() >= 0) {
            silence = fmt::format("Some({})", ms->get<std::int64_t>());
        }
    }
    return fmt::format("VOKARI_QWEN_CONFIG session={} turn_detection={} silence_duration_ms={} builtin_voice={}",
                       session, turn, silence, builtin_voice ? "true" : "false");
}

ProviderStatus confirm_voice(std::string_view updated_text, std::string_view voice_sent) {
    auto message = detail::parse_json(updated_text);
    if (!message) {
        return Err(ProviderError::message_error("invalid qwen voice confirmation").refused(ErrorCode::QwenVoiceNotConfirmed));
    }
    const auto not_confirmed = [] {
        return Err(ProviderError::message_error("qwen selected voice mode was not confirmed by server")
                       .refused(ErrorCode::QwenVoiceNotConfirmed));
    };
    // The echo may name the voice in either place the update sent it: each one it names must be
    // the voice sent, and a different one anywhere is a refusal.
    bool named = false;
    for (const Json* at : {detail::find_path(*message, {"session", "audio", "output", "voice"}),
                           detail::find_path(*message, {"session", "voice"})}) {
        if (!at) continue;
        // A null or other non-string value also counts as a different voice. The type test must
        // come first, because get<std::string> throws on a value that is not a string.
        if (!at->is_string() || at->get<std::string>() != voice_sent) return not_confirmed();
        named = true;
    }
    if (named) return {};
    // With no voice named, the flag can confirm only the real-time clone. For a built-in or
    // pre-created voice it would not show which voice was chosen, so those are refused.
    const Json* clone = detail::find_path(*message, {"session", "enable_voice_clone"});
    if (voice_sent == kCloneVoice && clone && clone->is_boolean() && clone->get<bool>()) return {};
    return not_confirmed();
}

std::optional<ProviderEvent::Usage> read_usage(std::string_view text) {
    auto message = detail::parse_json(text);
    if (!message) return std::nullopt;
    // The event's type is not checked: any message with a usable response.usage and a response id
    // gives a result.
    return usage_of(*message);
}

ServerMessage read_server_event(std::string_view text) {
    // An empty vector is still a result and gives an Audio message without bytes. Only nullopt
    // leads on to the full parse.
    if (auto pcm = detail::plain_audio_delta(text, "response.audio.delta")) return ServerMessage::Audio{std::move(*pcm)};
    auto message = detail::parse_json(text);
    if (!message) return ServerMessage::Ignore{};
    std::string type = message_type(*message);
    auto transcript = [&](const char* member, bool is_output, bool final) -> ServerMessage {
        const std::string* s = detail::find_string(*message, {member});
        // Empty deltas are dropped, but a final one goes out even with empty text, so the receiver
        // still learns that the transcript has ended.
        if (!final && (!s || s->empty())) return ServerMessage::Ignore{};
        return ServerMessage::Transcript{s ? *s : std::string(), is_output,
                                         final ? TranscriptStage::Final : TranscriptStage::Delta};
    };
    // Reached when the quick scan declined the text, for instance because of an escape or a
    // fraction in it. As there, a missing or undecodable delta gives empty audio.
    if (type == "response.audio.delta") {
        const std::string* delta = detail::find_string(*message, {"delta"});
        std::optional<std::vector<std::uint8_t>> pcm;
        if (delta) pcm = base64::decode(*delta);
        return ServerMessage::Audio{pcm ? std::move(*pcm) : std::vector<std::uint8_t>()};
    }
    if (type == "response.text.delta" || type == "response.audio_transcript.delta") {
        return transcript("delta", true, false);
    }
    if (type == "response.audio_transcript.done") return transcript("transcript", true, true);
    if (type == "conversation.item.input_audio_transcription.delta") return transcript("delta", false, false);
    if (type == "conversation.item.input_audio_transcription.completed") return transcript("transcript", false, true);
    if (type == "response.done") {
        if (auto usage = usage_of(*message)) return *usage;
        // A finished response without usable counters is reported, not ignored, so the gap in the
        // usage is visible to the receiver.
        return ServerMessage::Status{ServerMessage::Status::Notice::UsageUnavailable};
    }
    if (type == "session.finished") return ServerMessage::Finished{};
    // Carries the whole raw message; nothing is picked out of it here.
    if (type == "error") return ServerMessage::Error{std::string(text), {}, {}};
    return ServerMessage::Ignore{};
}

}  // namespace vokari::providers::qwen
