/*
 * Plays the server side of a live translation session, driven by the frames a client sends. The
 * first setup on a connection is accepted, refused or left unanswered as the script says; audio
 * messages are then counted by the connection's pace until a caption answer is due. That answer
 * goes out as separate messages or as interleaved word pieces. Per-connection state is touched
 * under conns.lock, and the script is filled in before the message handler is registered.
 */
#include "vokari/peers/gemini_peer.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "vokari/peers/peer_media.hpp"

namespace vokari::peers {
namespace {

using Json = nlohmann::json;

// "Good morning all" -> "Good", " morning", " all": the pieces join back to the text.
std::vector<std::string> word_pieces(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Searching from start + 1 skips the space a piece begins with, so each round moves forward.
    // Two spaces in a row give a piece of one space, and an empty text gives no pieces.
    while (start < text.size()) {
        std::size_t next = text.find(' ', start + 1);
        if (next == std::string::npos) next = text.size();
        out.push_back(text.substr(start, next - start));
        start = next;
    }
    return out;
}

// The address's "key" parameter is exactly this key.
bool names_key(const std::string& target, const std::string& key) {
    const auto query = target.find('?');
    if (query == std::string::npos) return false;
    std::size_t at = query + 1;
    // Parameters are compared whole and without percent-decoding: "/x?a=1&key=k" yields "a=1",
    // then "key=k", so the key "k" matches and "k2" does not. The bound includes size() because
    // substr there still gives an empty piece, as after a trailing "&".
    while (at <= target.size()) {
        const auto end = std::min(target.find('&', at), target.size());
        if (target.substr(at, end - at) == "key=" + key) return true;
        at = end + 1;
    }
    return false;
}

}  // namespace

struct GeminiPeer::Impl {
    struct Connection {
        // Set by the first setup message even when that one is refused or ignored, so a later
        // setup gets no second reply.
        bool set_up = false;
        AnswerPace pace;
    };
    GeminiPeer* owner = nullptr;
    Script script;
    ConnectionStates<Connection> conns;

    void send(WsConnection& c, const Json& j) { c.send_text(j.dump()); }

    Json speech() const {
        Json part = {{"inlineData", {{"mimeType", "audio/pcm;rate=24000"}, {"data", base64(tone(script.tone_ms, 24000, 660.0))}}}};
        return {{"parts", Json::array({part})}};
    }

    // "hola" with "good day" becomes three messages: "hola", then "good" with the tone, then "
    // day" with turnComplete. Collecting them first is what lets the end of the turn land on the
    // last one, whichever side has more pieces.
    void send_combined(WsConnection& c, const Caption& caption) {
        const auto source = word_pieces(caption.source);
        const auto translation = word_pieces(caption.translation);
        std::vector<Json> contents;
        for (std::size_t i = 0; i < std::max(source.size(), translation.size()); ++i) {
            if (i < source.size()) contents.push_back({{"inputTranscription", {{"text", source[i]}}}});
            if (i < translation.size()) {
                Json content = {{"outputTranscription", {{"text", translation[i]}}}};
                if (i == 0) content["modelTurn"] = speech();
                contents.push_back(std::move(content));
            }
        }
        // A caption with both texts empty still sends its tone, and back() below needs at least
        // one element.
        if (contents.empty()) contents.push_back({{"modelTurn", speech()}});
        contents.back()["turnComplete"] = true;
        for (auto& content : contents) send(c, {{"serverContent", std::move(content)}});
    }

    void on_message(WsConnection& c, const ReceivedFrame& frame) {
        // With exceptions turned off, malformed JSON parses to a discarded value, which is not an
        // object and is dropped here.
        Json j = Json::parse(frame.data, nullptr, false);
        if (!j.is_object()) return;
        std::lock_guard guard(conns.lock);
        Connection& state = conns.of(c);
        if (j.contains("setup") && !state.set_up) {
            state.set_up = true;
            // Tested before the silent case, so a wrong key is closed even when the script is
            // silent.
            if (script.accepted_key && !names_key(c.request().target, *script.accepted_key)) {
                c.close(1007, "API key not valid. Please pass a valid API key.");
                return;
            }
            if (script.silent) return;
            if (script.setup_error) {
                c.send_text(*script.setup_error);
                return;
            }
            owner->send_after(c, Json{{"setupComplete", Json::object()}}.dump(), false, script.setup_delay);
            return;
        }
        if (!j.contains("realtimeInput")) return;
        if (!state.pace.answer(script.audio_before_captions, script.answer_again_after)) return;
        for (const auto& caption : script.captions) {
            if (script.combined_messages) {
                send_combined(c, caption);
                continue;
            }
            send(c, {{"serverContent", {{"inputTranscription", {{"text", caption.source}}}}}});
            send(c, {{"serverContent", {{"outputTranscription", {{"text", caption.translation}}}}}});
            Json part = {{"inlineData", {{"mimeType", "audio/pcm;rate=24000"}, {"data", base64(tone(script.tone_ms, 24000, 660.0))}}}};
            send(c, {{"serverContent", {{"modelTurn", {{"parts", Json::array({part})}}}}}});
            send(c, {{"serverContent", {{"turnComplete", true}}}});
        }
        // The scripted ending hangs on first(), apart from the captions, which go out with each
        // due answer.
        if (!state.pace.first()) return;
        if (script.go_away_after_captions) send(c, {{"goAway", {{"timeLeft", "10s"}}}});
        if (script.close_after_captions) c.close(*script.close_after_captions, "peer closing");
    }
};

// The base class reads script.port before the body moves the script into impl_.
GeminiPeer::GeminiPeer(Script script) : FakeService("/ws/google.ai.generativelanguage.v1beta.GenerativeService.BidiGenerateContent", script.port), impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->script = std::move(script);
    Impl* impl = impl_.get();
    server().on_message([impl](WsConnection& c, const ReceivedFrame& f) { impl->on_message(c, f); });
}

GeminiPeer::GeminiPeer() : GeminiPeer(Script{}) {}

// The handler holds a bare pointer to impl_, and members are destroyed before the base class, so
// stop() has to come first.
GeminiPeer::~GeminiPeer() { stop(); }




}  // namespace vokari::peers
