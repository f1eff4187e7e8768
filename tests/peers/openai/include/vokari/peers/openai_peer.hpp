#pragma once
// A fake OpenAI realtime translation service on 127.0.0.1 over TLS from the test CA. It runs the
// session handshake, records every frame, and once enough audio has arrived sends the scripted
// transcript deltas and a tone as translated speech. It fails on cue.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vokari/peers/fake_service.hpp"

namespace vokari::peers {

class OpenAiPeer : public FakeService {
public:
    struct Caption {
        std::string source;
        std::string translation;
    };
    struct Script {
        // Keys other than this one are refused as the service does: an "error" event with the code
        // "invalid_api_key", then the close 3000.
        std::optional<std::string> accepted_key;
        bool silent = false;                      // never sends "session.created"
        std::chrono::milliseconds setup_delay{0};  // "session.updated" comes this late
        bool early_updated = false;               // a stray "session.updated" before "session.created"
        std::optional<std::string> setup_error;   // sent in place of "session.updated"
        std::size_t audio_before_captions = 2;
        // Answered again at the first append this long after the last answer; 0: answered once.
        std::chrono::milliseconds answer_again_after{0};
        // Or answered again each time this many more appends have arrived (0: not by count).
        std::size_t repeat_after_audio = 0;
        std::vector<Caption> captions{{"hello", "hola"}};
        int tone_ms = 200;  // translated speech per caption, 24 kHz
        std::optional<std::string> error_after_captions;
        std::optional<std::uint16_t> close_after_captions;
        bool close_answers = true;  // "session.close" gets "session.closed"
        // Translated speech as the live service streams it: every audio append is answered by a
        // tone of the same length, for as long as audio comes in.
        bool stream_audio = false;
        std::uint16_t port = 0;  // the port to listen on; 0: any free one
    };

    OpenAiPeer();
    explicit OpenAiPeer(Script script);
    ~OpenAiPeer();

    // Milliseconds of translated speech sent so far, over all connections.
    std::uint64_t audio_ms_sent() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vokari::peers
