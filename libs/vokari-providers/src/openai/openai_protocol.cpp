/*
 * Builds and reads the JSON events of an OpenAI translation session. Setup is a small state
 * machine: read_setup_event moves the caller's SetupState from AwaitCreated through AwaitUpdated
 * to Ready. After that encode_audio_message wraps outgoing PCM and read_delta_event maps one
 * incoming event to one ServerMessage, keeping nothing between calls. Events are told apart by
 * their "type" field, and those without a usable one are passed over.
 */
#include "vokari/providers/openai/openai_protocol.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "../provider_json.hpp"
#include "vokari/api/languages.hpp"
#include "vokari/providers/base64.hpp"
#include "vokari/providers/provider_hosts.hpp"

namespace vokari::providers::openai {

using detail::Json;

namespace {

std::optional<std::string> type_of(const Json& message) {
    const std::string* type = detail::find_string(message, {"type"});
    if (!type) return std::nullopt;
    return *type;
}

}  // namespace

bool is_target_language(std::string_view code) {
    // The list is asked only about two-character codes, so "zh-CN" is refused here whatever the
    // list holds.
    if (code.size() != 2) return false;
    auto list = api::service_target_languages(api::ProviderKind::OpenAI);
    return std::find(list.begin(), list.end(), code) != list.end();
}

std::string default_endpoint() {
    return fmt::format("wss://{}/v1/realtime/translations?model={}", hosts::openai(), kModel);
}

// Looks for the names anywhere in the URL, so a longer name such as "gpt-live-1-mini" is refused
// too.
bool names_refused_model(std::string_view url) {
    return url.find("gpt-realtime-2.1") != std::string_view::npos || url.find("gpt-live-1") != std::string_view::npos;
}

std::string bearer_value(std::string_view api_key) { return "Bearer " + std::string(api_key); }

std::string session_update(std::string_view target_language) {
    return detail::dump_compact(
        Json{{"session", {{"audio", {{"output", {{"language", target_language}}}}}}}, {"type", "session.update"}});
}

std::string audio_append_message(std::string_view base64_audio) {
    return detail::dump_compact(Json{{"audio", base64_audio}, {"type", "session.input_audio_buffer.append"}});
}

std::string session_close_message() { return detail::dump_compact(Json{{"type", "session.close"}}); }

// Gives the same event as audio_append_message, but starts from raw PCM and does the base64 step
// itself.
std::string encode_audio_message(std::span<const std::uint8_t> pcm) {
    return detail::with_base64(R"({"audio":")", pcm, R"(","type":"session.input_audio_buffer.append"})");
}

SetupOutcome read_setup_event(SetupState& state, std::string_view text) {
    auto message = detail::parse_json(text);
    std::optional<std::string> type = message ? type_of(*message) : std::nullopt;
    if (!type) return SetupOutcome::Continue;
    // Once the state is Ready, an error event no longer counts as a failed setup.
    if (*type == "error" && state != SetupState::Ready) return SetupOutcome::Error;
    // The state moves one step at a time and only in order: "session.updated" while still in
    // AwaitCreated changes nothing.
    if (*type == "session.created" && state == SetupState::AwaitCreated) state = SetupState::AwaitUpdated;
    else if (*type == "session.updated" && state == SetupState::AwaitUpdated) state = SetupState::Ready;
    return SetupOutcome::Continue;
}

ServerMessage read_delta_event(std::string_view text) {
    // Tried before the general parse; an audio delta it does not take is still handled further
    // down.
    if (auto pcm = detail::plain_audio_delta(text, "session.output_audio.delta")) {
        return ServerMessage::Audio{std::move(*pcm)};
    }
    auto message = detail::parse_json(text);
    std::optional<std::string> type = message ? type_of(*message) : std::nullopt;
    // The bounds are the shortest and longest types handled below: "error" has 5 characters and
    // "session.output_transcript.delta" has 31. A longer type added below needs the upper bound
    // raised, or it is ignored here.
    if (!type || type->size() < 5 || type->size() > 31) return ServerMessage::Ignore{};
    // Hands on the whole event text, not just a message field from it.
    if (*type == "error") return ServerMessage::Error{std::string(text), {}, {}};
    if (*type == "session.closed") return ServerMessage::Finished{};
    if (*type == "session.output_audio.delta") {
        const std::string* delta = detail::find_string(*message, {"delta"});
        std::optional<std::vector<std::uint8_t>> pcm;
        if (delta) pcm = base64::decode(*delta);
        // A missing or undecodable delta gives an Audio message with no bytes, not an Ignore.
        return ServerMessage::Audio{pcm ? std::move(*pcm) : std::vector<std::uint8_t>()};
    }
    bool input = *type == "session.input_transcript.delta";
    if (input || *type == "session.output_transcript.delta") {
        const std::string* delta = detail::find_string(*message, {"delta"});
        if (!delta || delta->empty()) return ServerMessage::Ignore{};
        return ServerMessage::Transcript{*delta, !input, TranscriptStage::Delta};
    }
    return ServerMessage::Ignore{};
}

}  // namespace vokari::providers::openai
