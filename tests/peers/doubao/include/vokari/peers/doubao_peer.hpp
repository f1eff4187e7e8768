#pragma once
// A fake Doubao AST 2.0 service on 127.0.0.1 over TLS from the test CA, speaking protobuf in
// binary frames. It answers StartSession, records every frame, and once enough audio has arrived
// sends the scripted subtitles, a tone as translated speech (in chunks of odd length) and a usage
// report; FinishSession gets a last usage report and SessionFinished. It fails on cue.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vokari/peers/fake_service.hpp"

namespace vokari::peers {

class DoubaoPeer : public FakeService {
public:
    struct Caption {
        std::string source;
        std::string translation;
    };
    struct Failure {
        std::uint64_t code = 0;
        std::string message;
    };
    struct Script {
        // Keys other than this one ("X-Api-Key") are refused with 401 at the upgrade.
        std::optional<std::string> accepted_key;
        bool silent = false;                 // never answers StartSession
        std::chrono::milliseconds setup_delay{0};  // SessionStarted comes this late
        std::optional<Failure> fail_start;   // SessionFailed in place of SessionStarted
        std::optional<std::uint16_t> close_on_start;  // a close frame in place of SessionStarted
        bool drop_on_start = false;                   // the connection ends in place of SessionStarted
        std::size_t audio_before_captions = 3;
        // Answered again at the first append this long after the last answer; 0: answered once.
        std::chrono::milliseconds answer_again_after{0};
        // Or answered again each time this many more appends have arrived (0: not by count).
        std::size_t repeat_after_audio = 0;
        std::vector<Caption> captions{{"你好", "Hello"}};
        // A session whose source is English gets each caption the other way round.
        bool answer_in_session_languages = false;
        int tone_ms = 100;             // translated speech per caption, 16 kHz
        float tokens_per_report = 10;  // each usage report's total_tokens; 0: no usage reports
        std::optional<Failure> fail_after_captions;
        std::optional<std::uint16_t> close_after_captions;
        bool finish_answers = true;
        std::uint16_t port = 0;  // the port to listen on; 0: any free one
    };

    DoubaoPeer();
    explicit DoubaoPeer(Script script);
    ~DoubaoPeer();

    // The event code (field 2) of a frame, as the fake read it; 0 when it has none.
    static std::uint64_t event_of(const std::string& frame);

    // The voice each StartSession asked for, in arrival order: its speaker (empty: none) and
    // whether it named a cloned voice.
    struct SessionVoice {
        std::string speaker;
        bool cloned = false;
        bool operator==(const SessionVoice&) const = default;
    };
    std::vector<SessionVoice> session_voices() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vokari::peers
