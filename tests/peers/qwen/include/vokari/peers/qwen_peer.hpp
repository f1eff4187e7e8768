#pragma once
// A fake Qwen live translate service on 127.0.0.1 over TLS from the test CA. It answers the
// set-up, records every frame, and once enough audio has arrived sends the scripted captions,
// a tone as translated speech and a usage report per response. It fails on cue.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vokari/peers/fake_service.hpp"

namespace vokari::peers {

class QwenPeer : public FakeService {
public:
    struct Caption {
        std::string source;       // sent as input transcription delta, then completed
        std::string translation;  // sent as transcript delta, then done
    };
    struct Script {
        // Set-up
        // Keys other than this one are refused as DashScope does, with 401 at the upgrade.
        std::optional<std::string> accepted_key;
        bool silent = false;                      // never sends "session.created"
        std::chrono::milliseconds setup_delay{0};  // "session.updated" comes this late
        std::optional<std::string> setup_error;   // sent in place of "session.updated"
        std::optional<std::string> echoed_voice;  // the voice "session.updated" reports; none: the one asked for
        std::optional<std::uint64_t> silence_duration_ms = 500;
        // "session.updated" in the flat form of the service's public reference: "voice",
        // "turn_detection" and the formats beside the other session fields, no "audio" object.
        bool flat_echo = false;
        // "session.updated" names no voice (the real-time clone then shows only as its
        // "enable_voice_clone" switch), or leaves out that switch as well.
        bool echo_without_voice = false;
        bool echo_without_clone_switch = false;
        // Running: one response per caption, sent once this many audio appends have arrived.
        std::size_t audio_before_captions = 3;
        // Answered again at the first append this long after the last answer; 0: answered once.
        std::chrono::milliseconds answer_again_after{0};
        // Or answered again each time this many more appends have arrived (0: not by count).
        std::size_t repeat_after_audio = 0;
        std::vector<Caption> captions{{"你好", "Hello"}};
        // A session that translates into Chinese gets each caption the other way round; one
        // into another language than Chinese or English gets the English marked with that
        // language's code ("[ar] Hello"), so that whoever reads it sees what was asked for.
        bool answer_in_session_languages = false;
        int tone_ms = 100;                    // translated speech per response, 24 kHz
        // The tone's pitch for a session translating into a listed language; others get 440 Hz.
        std::map<std::string, double> tone_hz_by_language;
        double tokens_per_response = 10;      // usage of each response; 0: a "response.done" without usage
        std::optional<std::string> error_after_captions;  // an "error" event
        std::optional<std::uint16_t> close_after_captions;  // a close frame with this code
        std::string close_reason = "peer closing";           // and this reason
        bool drop_with_close = false;  // the connection ends at once, without waiting for the reply
        bool finish_answers = true;           // "session.finish" gets a last response and "session.finished"
        std::uint16_t port = 0;  // the port to listen on; 0: any free one
        // Hosts it also answers as, such as a workspace's ("*.<workspace domain>").
        std::vector<std::string> cert_hosts;
    };

    QwenPeer();
    explicit QwenPeer(Script script);
    ~QwenPeer();

    // The voice each "session.update" asked for, in arrival order: its "audio.output.voice"
    // (empty: none), whether it switched the real-time clone on ("enable_voice_clone", without
    // the frequency "never" that selects a saved voice) and the language it translates into
    // ("translation.language"; empty: none).
    struct SessionVoice {
        std::string voice;
        bool realtime_clone = false;
        std::string language;
        bool operator==(const SessionVoice&) const = default;
    };
    std::vector<SessionVoice> session_voices() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vokari::peers
