/*
 * Builds the messages a Gemini session sends and reads the ones it receives. A caller takes the
 * URL and setup message to open the session and puts each answer through read_setup_message until
 * setup is complete. From then on audio_message wraps outgoing PCM, and read_server_message turns
 * one incoming text into a list of ServerMessage. The only state kept between messages is the
 * caller's CaptionTurn, which notes the captions still open. Text that is not a JSON object yields
 * Ignore or an empty list, not an error.
 */
#include "vokari/providers/gemini/gemini_protocol.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "../provider_json.hpp"
#include "vokari/api/languages.hpp"
#include "vokari/providers/base64.hpp"
#include "vokari/providers/provider_hosts.hpp"

namespace vokari::providers::gemini {

using detail::Json;

namespace {

// Works on bytes, not characters, so a character of several UTF-8 bytes becomes several escapes:
// "a+é" gives "a%2B%C3%A9".
std::string percent_encode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a byte above 0x7F would be negative and would not format as two
        // hex digits.
        auto c = static_cast<unsigned char>(ch);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

}  // namespace

bool is_target_language(std::string_view code) {
    // Refused before the list is asked, so the answer is no even if the list holds this code.
    if (code == "cmn-CN") return false;
    auto list = api::service_target_languages(api::ProviderKind::Gemini);
    return std::find(list.begin(), list.end(), code) != list.end();
}

std::string endpoint_url(const std::optional<std::string>& endpoint_override, std::string_view api_key) {
    // An override is used exactly as given: the path and the key are not added to it.
    if (endpoint_override) return *endpoint_override;
    return fmt::format("wss://{}{}?key={}", hosts::gemini(), kPath, percent_encode(api_key));
}

std::string setup_message(std::string_view target_language) {
    Json setup = {
        {"generationConfig",
         {{"responseModalities", Json::array({"AUDIO"})},
          {"translationConfig", {{"echoTargetLanguage", false}, {"targetLanguageCode", target_language}}}}},
        {"inputAudioTranscription", Json::object()},
        {"model", kModel},
        {"outputAudioTranscription", Json::object()},
    };
    return detail::dump_compact(Json{{"setup", std::move(setup)}});
}

std::string audio_message(std::span<const std::uint8_t> pcm) {
    // The rate named here must match the input rate GeminiProvider hands to ProviderBase, since
    // the samples are sent as they come.
    return detail::with_base64(R"({"realtimeInput":{"audio":{"data":")", pcm, R"(","mimeType":"audio/pcm;rate=16000"}}})");
}

SetupStep read_setup_message(std::string_view text) {
    // Decided on the message's own fields: a caption or a detail may hold any word.
    const auto message = detail::parse_json(text);
    if (!message || !message->is_object()) return SetupStep::Ignore;
    // Only the presence of the field counts, and a message holding both fields completes the
    // setup.
    if (message->contains("setupComplete")) return SetupStep::Complete;
    if (message->contains("error")) return SetupStep::Error;
    return SetupStep::Ignore;
}

std::vector<ServerMessage> read_server_message(std::string_view text, CaptionTurn& turn) {
    std::vector<ServerMessage> out;
    auto message = detail::parse_json(text);
    if (!message || !message->is_object()) return out;
    // The notice wins over anything else in the message.
    if (message->contains("goAway")) {
        out.emplace_back(ServerMessage::Status{ServerMessage::Status::Notice::GoingAway});
        return out;
    }
    // The transcriptions come as small pieces of the turn's running text.
    const std::string* input = detail::find_string(*message, {"serverContent", "inputTranscription", "text"});
    if (input && !input->empty()) {
        // The flag is false for the speaker's own words and true for the translation.
        out.emplace_back(ServerMessage::Transcript{*input, false, TranscriptStage::Delta});
        turn.source_open = true;
    }
    const std::string* output = detail::find_string(*message, {"serverContent", "outputTranscription", "text"});
    if (output && !output->empty()) {
        out.emplace_back(ServerMessage::Transcript{*output, true, TranscriptStage::Delta});
        turn.translation_open = true;
    }
    const std::string* data =
        detail::find_string(*message, {"serverContent", "modelTurn", "parts", "0", "inlineData", "data"});
    if (data) {
        // Data that does not decode drops the audio alone; transcripts already read from the same
        // message stay in the list.
        if (auto pcm = base64::decode(*data)) out.emplace_back(ServerMessage::Audio{std::move(*pcm)});
    }
    const Json* complete = detail::find_path(*message, {"serverContent", "turnComplete"});
    // Read after the deltas, so a message with both text and turnComplete gives the Delta before
    // its Final.
    if (complete && complete->is_boolean() && complete->get<bool>()) {
        // An empty final closes the caption with the text it has gathered.
        if (turn.source_open) out.emplace_back(ServerMessage::Transcript{{}, false, TranscriptStage::Final});
        if (turn.translation_open) out.emplace_back(ServerMessage::Transcript{{}, true, TranscriptStage::Final});
        // Pieces "Hel" and "lo" followed by turnComplete give two source Deltas and one source
        // Final, with no translation Final. After this reset a second turnComplete adds nothing.
        turn = CaptionTurn{};
    }
    return out;
}

}  // namespace vokari::providers::gemini
