/*
 * Plays the service side of a realtime speech translation WebSocket from a fixed script, without
 * translating anything. Once connected, a client is told the default session; after that its
 * messages go through on_message, which updates that connection's session, counts its audio
 * messages and decides when the scripted answer is sent. Accepted sessions and refusals are logged
 * as JSON text, which other threads can read while connections run. One lock, conns.lock, guards
 * the logs, the connection states and the voices added later.
 */
#include "vokari/peers/qwen_reference_peer.hpp"

#include <mutex>

#include <nlohmann/json.hpp>

#include "vokari/peers/peer_media.hpp"

namespace vokari::peers {
namespace {

using Json = nlohmann::json;

Json error_event(const std::string& code, const std::string& message, const std::string& param) {
    return {{"event_id", "event_err"},
            {"type", "error"},
            {"error", {{"type", "invalid_request_error"}, {"code", code}, {"message", message}, {"param", param}}}};
}

}  // namespace

struct QwenReferencePeer::Impl {
    // Session stays null until the connection's first message, when on_message fills in the
    // default.
    struct Connection {
        Json session;
        std::size_t appends = 0;
        std::size_t answered_at = 0;  // appends when last answered; 0 before the first answer

    };
    Script script;
    ConnectionStates<Connection> conns;
    std::vector<std::string> configurations;  // under conns.lock
    std::vector<std::string> errors;          // under conns.lock

    static Json default_session() {
        return {{"id", "sess_ref_1"},
                {"object", "realtime.session"},
                {"model", "qwen3.8-livetranslate-flash-realtime"},
                {"output_modalities", Json::array({"text", "audio"})},
                {"voice", "Cherry"},
                {"audio", {{"input", {{"format", {{"type", "pcm"}, {"sample_rate", 16000}}}}}}},
                {"translation", {{"language", "en"}}}};
    }

    // Writes to errors, so the caller must already hold conns.lock, as on_message does.
    void refuse(WsConnection& c, const Json& event) {
        errors.push_back(event.dump());
        c.send_text(event.dump());
    }

    // Applies `update` to `session`; the error event that refuses it, if any.
    std::optional<Json> apply(Json& session, const Json& update) const {
        // Checks run on a copy, so a refused update leaves the session exactly as it was,
        // including the members that were valid.
        Json next = session;
        // Listed members are replaced whole, not merged: new voice_clone_options drop every
        // earlier option. Members outside the list, such as model, are ignored.
        for (const char* member : {"voice", "enable_voice_clone", "voice_clone_options", "output_modalities", "translation"}) {
            if (update.contains(member)) next[member] = update[member];
        }
        if (update.contains("audio") && update["audio"].is_object() && update["audio"].contains("input")) {
            next["audio"]["input"] = update["audio"]["input"];
        }
        const std::string voice = next.value("voice", "");
        const bool cloning = next.value("enable_voice_clone", false);
        const Json options = next.value("voice_clone_options", Json::object());
        // Absent options or an absent frequency count as "once". Options that are not an object
        // give an empty frequency, which the last check refuses if cloning is on.
        const std::string frequency = options.is_object() ? options.value("frequency", "once") : "";
        if (!cloning && !script.system_voices.contains(voice)) {
            return error_event("invalid_value", "Voice not supported: " + voice, "session.voice");
        }
        // The voice checked is the merged one. On a fresh session, an update that only sets
        // enable_voice_clone is refused, because the voice is still "Cherry" and the frequency
        // defaults to "once"; it must send voice "default" as well.
        if (cloning && (frequency == "once" || frequency == "always") && voice != "default") {
            return error_event("invalid_value", "voice must be default when frequency is " + frequency, "session.voice");
        }
        if (cloning && frequency == "never" && !script.created_voices.contains(voice)) {
            return error_event("invalid_value", "Voice not found: " + voice, "session.voice");
        }
        if (cloning && frequency != "once" && frequency != "always" && frequency != "never") {
            return error_event("invalid_value", "Invalid frequency: " + frequency, "session.voice_clone_options.frequency");
        }
        session = std::move(next);
        return std::nullopt;
    }

    // Sends one complete turn under the same response id each time, with the whole translation in
    // a single delta. Runs with conns.lock held.
    void answer(WsConnection& c) {
        const std::string id = "resp_ref_1";
        auto send = [&](const Json& j) { c.send_text(j.dump()); };
        send({{"type", "input_audio_buffer.speech_started"}});
        send({{"type", "input_audio_buffer.speech_stopped"}});
        send({{"type", "conversation.item.input_audio_transcription.completed"}, {"transcript", script.source_text}});
        send({{"type", "response.audio_transcript.delta"}, {"response_id", id}, {"delta", script.translated_text}});
        send({{"type", "response.audio.delta"}, {"response_id", id}, {"delta", base64(tone(script.tone_ms, 24000))}});
        send({{"type", "response.audio_transcript.done"}, {"response_id", id}, {"transcript", script.translated_text}});
        send({{"type", "response.done"},
              {"response",
               {{"id", id},
                {"status", "completed"},
                {"usage", {{"total_tokens", 12}, {"input_tokens", 8}, {"output_tokens", 4}}}}}});
    }

    void on_message(WsConnection& c, const ReceivedFrame& frame) {
        // Parsing without exceptions turns malformed text into a non-object, so its type is empty
        // and it ends as an unknown event.
        const Json j = Json::parse(frame.data, nullptr, false);
        const std::string type = j.is_object() ? j.value("type", "") : "";
        std::lock_guard guard(conns.lock);
        Connection& state = conns.of(c);
        if (state.session.is_null()) state.session = default_session();
        if (type == "session.update") {
            const Json update = j.value("session", Json::object());
            if (auto refused = apply(state.session, update)) return refuse(c, *refused);
            // The update is still checked first, then its voice choice is dropped, so both the log
            // and the reply show "Cherry" whatever was asked for.
            if (script.keep_default_voice) {
                state.session["voice"] = "Cherry";
                state.session.erase("enable_voice_clone");
                state.session.erase("voice_clone_options");
            }
            // Logged before the reply goes out, so a client that has seen session.updated will
            // find its entry in configurations().
            configurations.push_back(state.session.dump());
            c.send_text(Json{{"event_id", "event_upd"}, {"type", "session.updated"}, {"session", state.session}}.dump());
        } else if (type == "input_audio_buffer.append") {
            ++state.appends;
            // With audio_before_answer 3 and answer_again_after 50, answers come at messages 3, 53
            // and 103. An answer_again_after of 0 allows only one. The count is raised beforehand,
            // so answered_at is never 0 once an answer has been given.
            const bool first = state.answered_at == 0 && state.appends >= script.audio_before_answer;
            const bool again = state.answered_at != 0 && script.answer_again_after != 0 &&
                               state.appends - state.answered_at >= script.answer_again_after;
            if (first || again) {
                state.answered_at = state.appends;
                answer(c);
            }
        } else if (type == "session.finish") {
            c.send_text(R"({"event_id":"event_fin","type":"session.finished"})");
        } else {
            refuse(c, error_event("invalid_event", "Unknown event type: " + type, "type"));
        }
    }
};

QwenReferencePeer::QwenReferencePeer(Script script)
    : FakeService("/api-ws/v1/realtime?model=qwen3.8-livetranslate-flash-realtime", 0, script.cert_hosts), impl_(std::make_unique<Impl>()) {
    // Moved only here because the base class initializer still reads script.cert_hosts; from this
    // line on, use impl_->script.
    impl_->script = std::move(script);
    Impl* impl = impl_.get();
    if (impl->script.accepted_key) accept_only_dashscope_key(*impl->script.accepted_key);
    server().on_open([](WsConnection& c) {
        c.send_text(Json{{"event_id", "event_new"}, {"type", "session.created"}, {"session", Impl::default_session()}}.dump());
    });
    server().on_message([impl](WsConnection& c, const ReceivedFrame& f) { impl->on_message(c, f); });
}

QwenReferencePeer::QwenReferencePeer() : QwenReferencePeer(Script{}) {}

// The message handler holds a raw pointer to Impl, and impl_ is destroyed before the FakeService
// base, so stop() is called while Impl still exists.
QwenReferencePeer::~QwenReferencePeer() { stop(); }

// A copy with one entry per accepted session.update across all connections, in order; entries are
// only appended, so a caller can remember how many it has read.
std::vector<std::string> QwenReferencePeer::configurations() const {
    std::lock_guard guard(impl_->conns.lock);
    return impl_->configurations;
}

std::vector<std::string> QwenReferencePeer::errors() const {
    std::lock_guard guard(impl_->conns.lock);
    return impl_->errors;
}

// May be called while sessions run: the next session.update that clones with frequency "never" can
// name this voice.
void QwenReferencePeer::add_created_voice(const std::string& voice_id) {
    std::lock_guard guard(impl_->conns.lock);
    impl_->script.created_voices.insert(voice_id);
}

}  // namespace vokari::peers
