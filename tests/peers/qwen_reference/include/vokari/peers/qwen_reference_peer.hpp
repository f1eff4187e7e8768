#pragma once
// Qwen live translate (qwen3.8-livetranslate-flash-realtime) as its public reference describes
// it, on 127.0.0.1 over TLS from the test CA:
// - "session.created" first, with the default configuration (voice "Cherry");
// - "session.update" sets members of "session" itself: "voice", "enable_voice_clone",
//   "voice_clone_options.frequency", "output_modalities", "audio.input", "translation"; members
//   it does not know are left out of the configuration;
// - the voice rules: frequency "once" or "always" needs the voice "default"; "never" needs a
//   pre-created voice id; without cloning the voice is a system voice. A broken rule gets an
//   "error" event (type "invalid_request_error", with the parameter), a kept one gets
//   "session.updated" with the whole configuration;
// - audio appended as "input_audio_buffer.append" is answered with a transcription, a
//   translation, translated speech ("response.audio.delta", 24 kHz PCM) and "response.done";
// - "session.finish" gets "session.finished".
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "vokari/peers/fake_service.hpp"

namespace vokari::peers {

class QwenReferencePeer : public FakeService {
public:
    struct Script {
        std::optional<std::string> accepted_key;  // other keys are refused with 401 at the upgrade
        std::set<std::string> system_voices{"Cherry", "Tina", "Cindy", "Ethan", "Serena", "Harvey", "Raymond"};
        std::set<std::string> created_voices;     // pre-created voice ids of the account
        // The service accepts the update but keeps its default voice and no cloning (a refusal
        // that only the echo shows).
        bool keep_default_voice = false;
        std::size_t audio_before_answer = 3;  // appends before the first answer
        // Appends after an answer before the next one; 0: one answer per connection.
        std::size_t answer_again_after = 0;
        std::string source_text = "你好";
        std::string translated_text = "Hello";
        int tone_ms = 300;
        // Names its certificate holds besides the loopback ones (a workspace's host, say).
        std::vector<std::string> cert_hosts;
    };

    QwenReferencePeer();
    explicit QwenReferencePeer(Script script);
    ~QwenReferencePeer();

    // The configuration after each accepted "session.update", in arrival order (JSON text of the
    // "session" object of "session.updated").
    std::vector<std::string> configurations() const;
    // The texts of the "error" events sent.
    std::vector<std::string> errors() const;
    // A voice created at the account since the start (by the voice-clone service beside it).
    void add_created_voice(const std::string& voice_id);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vokari::peers
