#pragma once
// A fake Gemini live translate service on 127.0.0.1 over TLS from the test CA. It answers the
// setup message, records every frame, and once enough audio has arrived sends the scripted
// transcriptions and a tone as translated speech. It fails on cue.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vokari/peers/fake_service.hpp"

namespace vokari::peers {

class GeminiPeer : public FakeService {
public:
    struct Caption {
        std::string source;
        std::string translation;
    };
    struct Script {
        // Keys other than this one are refused as the service does: the setup message gets the
        // close 1007 "API key not valid. Please pass a valid API key."
        std::optional<std::string> accepted_key;
        bool silent = false;                     // never answers the setup message
        std::chrono::milliseconds setup_delay{0};  // "setupComplete" comes this late
        std::optional<std::string> setup_error;  // sent in place of "setupComplete"
        std::size_t audio_before_captions = 3;
        // Answered again at the first append this long after the last answer; 0: answered once.
        std::chrono::milliseconds answer_again_after{0};
        std::vector<Caption> captions{{"hola", "hello"}};
        int tone_ms = 100;  // translated speech per caption, 24 kHz
        // Each caption as the live service sends it: word pieces of the two transcriptions
        // interleaved, the translated speech in the message of the first translation piece, and
        // the turn's end in the message of the last piece.
        bool combined_messages = false;
        bool go_away_after_captions = false;
        std::optional<std::uint16_t> close_after_captions;
        std::uint16_t port = 0;  // the port to listen on; 0: any free one
    };

    GeminiPeer();
    explicit GeminiPeer(Script script);
    ~GeminiPeer();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vokari::peers
