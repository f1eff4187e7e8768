/*
 * Plays the server side of a translation session whose replies can be bent in many ways by the
 * script. A "session.update" is recorded as the client asked for it, then edited step by step into
 * the configuration that is echoed back. It also fixes the language and pitch that later answers
 * on that connection use. Audio appends are paced into rounds of one response per caption, and
 * "session.finish" can add a closing one. Message handling runs under conns.lock, which also
 * guards the recorded voices and the response counter.
 */
#include "vokari/peers/qwen_peer.hpp"

#include <atomic>

#include <nlohmann/json.hpp>

#include "vokari/peers/peer_media.hpp"

namespace vokari::peers {
namespace {

using Json = nlohmann::json;

}  // namespace

struct QwenPeer::Impl {
    struct Connection {
        AnswerPace pace;
        double tone_hz = 440.0;
        // Empty until an update names a language; captions then go out as scripted.
        std::string target;  // the language the session translates into
    };
    QwenPeer* owner = nullptr;
    Script script;
    ConnectionStates<Connection> conns;
    // Counted over the whole peer, not per connection, so response ids such as "resp_1" and
    // "resp_2" do not repeat between connections. It is a plain int because respond() runs with
    // conns.lock held.
    int responses = 0;
    std::vector<SessionVoice> voices;  // under conns.lock

    void send(WsConnection& c, const Json& j) { c.send_text(j.dump()); }

    // The voice a "session.update" names, when it is a text.
    static const Json* asked_voice(const Json& session) {
        const auto audio = session.find("audio");
        if (audio == session.end() || !audio->is_object()) return nullptr;
        const auto output = audio->find("output");
        if (output == audio->end() || !output->is_object()) return nullptr;
        const auto voice = output->find("voice");
        return voice != output->end() && voice->is_string() ? &*voice : nullptr;
    }

    // The asked-for settings as the public reference echoes them: one flat session object.
    static Json flat_session(const Json& asked) {
        // Expects the session after the scripted voice and silence length were put in, since both
        // are picked up from the nested "audio" object here. Session members not named below are
        // dropped. With no voice asked for it reports "Tina", and with no turn detection a null.
        const Json audio = asked.value("audio", Json::object());
        const Json output = audio.value("output", Json::object());
        const Json input = audio.value("input", Json::object());
        Json flat = {{"id", "sess_1"},
                     {"object", "realtime.session"},
                     {"model", "qwen3.8-livetranslate-flash-realtime"},
                     {"modalities", asked.value("output_modalities", Json::array({"text", "audio"}))},
                     {"voice", output.value("voice", "Tina")},
                     {"input_audio_format", "pcm16"},
                     {"output_audio_format", "pcm24"},
                     {"turn_detection", input.value("turn_detection", Json())},
                     {"translation", asked.value("translation", Json::object())}};
        // Copied only when the client sent them, so the echo does not show a clone setting nobody
        // asked for.
        for (const char* clone : {"enable_voice_clone", "voice_clone_options"}) {
            if (asked.contains(clone)) flat[clone] = asked[clone];
        }
        return flat;
    }

    // Call with conns.lock held. A null caption skips transcripts and speech and sends just
    // "response.done", still with a new id and its usage.
    void respond(WsConnection& c, const Caption* caption) {
        const double hz = conns.of(c).tone_hz;
        std::string id = "resp_" + std::to_string(++responses);
        if (caption) {
            send(c, {{"type", "conversation.item.input_audio_transcription.delta"}, {"delta", caption->source}});
            send(c, {{"type", "conversation.item.input_audio_transcription.completed"}, {"transcript", caption->source}});
            send(c, {{"type", "response.audio_transcript.delta"}, {"response_id", id}, {"delta", caption->translation}});
            send(c, {{"type", "response.audio.delta"}, {"response_id", id}, {"delta", base64(tone(script.tone_ms, 24000, hz))}});
            send(c, {{"type", "response.audio_transcript.done"}, {"response_id", id}, {"transcript", caption->translation}});
        }
        Json response = {{"id", id}, {"status", "completed"}};
        // The total is halved into input and output, and the output halved again: 10 tokens give 5
        // in, all audio, and 5 out as 2.5 audio and 2.5 text. Zero leaves out "usage" altogether.
        if (script.tokens_per_response > 0) {
            double t = script.tokens_per_response;
            response["usage"] = {{"total_tokens", t},
                                 {"input_tokens", t / 2},
                                 {"output_tokens", t / 2},
                                 {"input_tokens_details", {{"audio_tokens", t / 2}, {"text_tokens", 0}}},
                                 {"output_tokens_details", {{"audio_tokens", t / 4}, {"text_tokens", t / 4}}}};
        }
        send(c, {{"type", "response.done"}, {"response", response}});
    }

    void on_message(WsConnection& c, const ReceivedFrame& frame) {
        Json j = Json::parse(frame.data, nullptr, false);
        std::string type = j.is_object() && j.contains("type") && j["type"].is_string() ? j["type"].get<std::string>() : "";
        std::lock_guard guard(conns.lock);
        if (type == "session.update") {
            // Leaves before anything is stored, so an update answered with this error does not
            // appear in session_voices() and sets no language.
            if (script.setup_error) {
                c.send_text(*script.setup_error);
                return;
            }
            // A copy, because the steps below turn it into the echo.
            Json session = j.value("session", Json::object());
            const Json* asked = asked_voice(session);
            const auto clone = session.find("enable_voice_clone");
            const Json translation = session.value("translation", Json::object());
            const auto target = translation.find("language");
            const std::string language = target != translation.end() && target->is_string() ? target->get<std::string>() : "";
            // A saved voice is selected with cloning on and a frequency of "never": only cloning
            // that goes on during the session is the real-time clone.
            const Json options = session.value("voice_clone_options", Json::object());
            // Comparing JSON values lets a missing or non-text frequency count as different from
            // "never" without throwing. So cloning on with "never" is recorded as realtime_clone
            // false, and cloning on with no options as true.
            const bool once = options.is_object() && options.value("frequency", Json()) == Json("never");
            // Stored before the edits below, so the record shows what the client asked for and not
            // what the echo claims.
            voices.push_back({asked ? asked->get<std::string>() : std::string(),
                              clone != session.end() && clone->is_boolean() && clone->get<bool>() && !once, language});
            conns.of(c).target = language;
            if (auto pitch = script.tone_hz_by_language.find(language); pitch != script.tone_hz_by_language.end()) {
                conns.of(c).tone_hz = pitch->second;
            }
            // Indexing creates "audio" and "output" when the client sent neither, so the scripted
            // voice appears in any case.
            if (script.echoed_voice) session["audio"]["output"]["voice"] = *script.echoed_voice;
            // Applied only when the client sent "audio.input"; there it replaces the silence
            // length asked for, and adds "turn_detection" if that was absent.
            if (session.contains("audio") && session["audio"].contains("input") && script.silence_duration_ms) {
                session["audio"]["input"]["turn_detection"]["silence_duration_ms"] = *script.silence_duration_ms;
            }
            // Has to follow the two edits above, which write to the nested form, and precede the
            // removals below, which must also work on the flat one.
            if (script.flat_echo) session = flat_session(session);
            if (script.echo_without_voice && session.contains("audio") && session["audio"].contains("output")) {
                session["audio"]["output"].erase("voice");
            }
            // In the flat form the voice is a direct member, which the nested removal above does
            // not reach. Erasing a key that is absent does nothing.
            if (script.echo_without_voice) session.erase("voice");
            if (script.echo_without_clone_switch) session.erase("enable_voice_clone");
            owner->send_after(c, Json{{"type", "session.updated"}, {"event_id", "ev_2"}, {"session", session}}.dump(), false,
                              script.setup_delay);
        } else if (type == "input_audio_buffer.append") {
            Connection& state = conns.of(c);
            if (!state.pace.answer(script.audio_before_captions, script.answer_again_after, script.repeat_after_audio)) return;
            // One pair of speech events opens the whole round, however many captions follow.
            send(c, {{"type", "input_audio_buffer.speech_started"}});
            send(c, {{"type", "input_audio_buffer.speech_stopped"}});
            const bool own_languages = script.answer_in_session_languages;
            // Prefix tests let regional codes count too: "zh-TW" swaps like "zh", and "en-US"
            // stays unmarked like "en". A session that named no language gets the captions
            // unchanged.
            const bool swap = own_languages && state.target.starts_with("zh");
            const bool marked = own_languages && !swap && !state.target.empty() && !state.target.starts_with("en");
            for (const auto& caption : script.captions) {
                // Works on a copy, so the script stays the same for later rounds and other
                // connections.
                Caption answered = swap ? Caption{caption.translation, caption.source} : caption;
                if (marked) answered.translation = "[" + state.target + "] " + answered.translation;
                respond(c, &answered);
            }
            // The scripted error and close are tied to first(), not to each round of captions.
            if (!state.pace.first()) return;
            if (script.error_after_captions) c.send_text(*script.error_after_captions);
            if (script.close_after_captions && script.drop_with_close) {
                c.close_and_drop(*script.close_after_captions, script.close_reason);
            } else if (script.close_after_captions) {
                c.close(*script.close_after_captions, script.close_reason);
            }
        } else if (type == "session.finish" && script.finish_answers) {
            // Sent before "session.finished", so the client can still take in the last usage
            // report. The lock keeps a caption round from mixing with it.
            respond(c, nullptr);
            send(c, {{"type", "session.finished"}});
        }
    }
};

QwenPeer::QwenPeer(Script script) : FakeService("/api-ws/v1/realtime?model=qwen3.8-livetranslate-flash-realtime", script.port, script.cert_hosts), impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->script = std::move(script);
    Impl* impl = impl_.get();
    // Reads the key from impl->script, because the parameter has been moved from by now. The base
    // class took its port and host names before that move.
    if (impl->script.accepted_key) accept_only_dashscope_key(*impl->script.accepted_key);
    server().on_open([impl](WsConnection& c) {
        if (!impl->script.silent) c.send_text(R"({"type":"session.created","event_id":"ev_1","session":{"id":"sess_1"}})");
    });
    server().on_message([impl](WsConnection& c, const ReceivedFrame& f) { impl->on_message(c, f); });
}

QwenPeer::QwenPeer() : QwenPeer(Script{}) {}

// The handlers point into impl_, which is destroyed before the base class, so stop() must run
// while it still exists.
QwenPeer::~QwenPeer() { stop(); }

std::vector<QwenPeer::SessionVoice> QwenPeer::session_voices() const {
    // Returns a copy made under the lock, since a handler may be adding an entry at the same time.
    std::lock_guard guard(impl_->conns.lock);
    return impl_->voices;
}




}  // namespace vokari::peers
