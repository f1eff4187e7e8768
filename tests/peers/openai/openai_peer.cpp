/*
 * Plays the server side of a realtime translation session. Opening a connection checks the key and
 * sends the first session event; after that the "type" of each incoming message picks the reply.
 * Audio appends drive the rest: each can be echoed as a tone at once, and the connection's pace
 * decides when the scripted captions follow. Message handling runs under conns.lock, while the
 * count of sent speech is atomic so that it can be read without that lock.
 */
#include "vokari/peers/openai_peer.hpp"

#include <atomic>


#include <nlohmann/json.hpp>

#include "vokari/peers/peer_media.hpp"

namespace vokari::peers {
namespace {

using Json = nlohmann::json;

}  // namespace

struct OpenAiPeer::Impl {
    struct Connection {
        AnswerPace pace;
    };
    OpenAiPeer* owner = nullptr;
    Script script;
    ConnectionStates<Connection> conns;
    // Shared by all connections and never reset, so it is a running total for the peer.
    std::atomic<std::uint64_t> audio_ms_sent{0};

    void send_tone(WsConnection& c, int ms) {
        send(c, {{"type", "session.output_audio.delta"}, {"delta", base64(tone(ms, 24000, 550.0))}});
        // Counts the length asked for, which covers both streamed tones and caption tones.
        audio_ms_sent += static_cast<std::uint64_t>(ms);
    }

    void send(WsConnection& c, const Json& j) { c.send_text(j.dump()); }

    void on_message(WsConnection& c, const ReceivedFrame& frame) {
        Json j = Json::parse(frame.data, nullptr, false);
        // Anything that is not an object with a text "type" ends up as an empty type, which
        // matches no branch and gets no reply.
        std::string type = j.is_object() && j.contains("type") && j["type"].is_string() ? j["type"].get<std::string>() : "";
        std::lock_guard guard(conns.lock);
        if (type == "session.update") {
            if (script.setup_error) {
                c.send_text(*script.setup_error);
                return;
            }
            // The reply echoes the client's own session object, or an empty one when the update
            // carried none.
            owner->send_after(c, Json{{"type", "session.updated"}, {"session", j.value("session", Json::object())}}.dump(),
                              false, script.setup_delay);
        } else if (type == "session.input_audio_buffer.append") {
            Connection& state = conns.of(c);
            // Comes before the pace check, so appends that are not yet due a caption are still
            // answered with sound. When captions are due as well, their tones are sent in
            // addition.
            if (script.stream_audio) {
                // 16-bit samples at 24 kHz, Base64: 4 characters carry 3 bytes.
                const std::size_t bytes = j.value("audio", std::string()).size() / 4 * 3;
                // For 100 ms of audio, 6400 characters give 4800 bytes, 2400 samples and so 100
                // ms. Padding counts as data, and a part of a millisecond is cut off.
                send_tone(c, static_cast<int>(bytes / 2 * 1000 / 24000));
            }
            if (!state.pace.answer(script.audio_before_captions, script.answer_again_after, script.repeat_after_audio)) return;
            for (const auto& caption : script.captions) {
                send(c, {{"type", "session.input_transcript.delta"}, {"delta", caption.source}});
                send(c, {{"type", "session.output_transcript.delta"}, {"delta", caption.translation}});
                send_tone(c, script.tone_ms);
            }
            // The scripted error and close depend on first(), so they do not simply follow each
            // repeated answer.
            if (!state.pace.first()) return;
            if (script.error_after_captions) c.send_text(*script.error_after_captions);
            if (script.close_after_captions) c.close(*script.close_after_captions, "peer closing");
        } else if (type == "session.close" && script.close_answers) {
            send(c, {{"type", "session.closed"}});
        }
    }
};

OpenAiPeer::OpenAiPeer(Script script) : FakeService("/v1/realtime/translations?model=gpt-realtime-translate", script.port), impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->script = std::move(script);
    Impl* impl = impl_.get();
    server().on_open([impl](WsConnection& c) {
        const auto& key = impl->script.accepted_key;
        // The whole header value is compared, "Bearer " included.
        if (key && c.request().header("Authorization") != "Bearer " + *key) {
            const std::string given = c.request().header("Authorization").value_or("").substr(7);
            Json error = {{"type", "error"},
                          {"error",
                           {{"type", "invalid_request_error"},
                            {"code", "invalid_api_key"},
                            {"message", "Incorrect API key provided: " + given + "."}}}};
            c.send_text(error.dump());
            c.close(3000, "invalid_api_key");
            return;
        }
        // Independent of silent: with both set, the stray "session.updated" is the only event sent
        // on opening.
        if (impl->script.early_updated) c.send_text(R"({"type":"session.updated"})");
        if (!impl->script.silent) c.send_text(R"({"type":"session.created","session":{"id":"sess_1"}})");
    });
    server().on_message([impl](WsConnection& c, const ReceivedFrame& f) { impl->on_message(c, f); });
}

OpenAiPeer::OpenAiPeer() : OpenAiPeer(Script{}) {}

// Both handlers use impl_ through a bare pointer, and impl_ is destroyed before the base class,
// hence stop() first.
OpenAiPeer::~OpenAiPeer() { stop(); }

std::uint64_t OpenAiPeer::audio_ms_sent() const { return impl_->audio_ms_sent.load(); }




}  // namespace vokari::peers
