// A Gemini session against the fake service: the setup frame verbatim, 3,200-byte audio every
// 100 ms, transcriptions and 24 kHz audio, the go-away notice, and the set-up failures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "session_fixture.hpp"
#include "vokari/peers/gemini_peer.hpp"
#include "vokari/providers/gemini/gemini_provider.hpp"

using namespace vokari::providers;
using namespace vokari::providers::test;
using vokari::peers::GeminiPeer;

namespace {

// The failure table puts this text into a service error and expects "<redacted>" in its place, so
// the value has to be one that stands out in the message.
const std::string kGeminiKey = "gk-SECRET-4";

class GeminiSession : public SessionFixture {
protected:
    // The peer's address goes in as the override, so the session talks to the fake service. The
    // patient set-up limit is the default, and the timeout cases pass the short one. Each test
    // declares its peer before its provider, so the provider is destroyed first.
    std::unique_ptr<GeminiProvider> provider(const GeminiPeer& peer, std::chrono::milliseconds setup = kPatientSetup) {
        return std::make_unique<GeminiProvider>(kGeminiKey, peer.url(), ProviderTimings{setup, {}, trusting_test_ca()});
    }
};

}  // namespace

TEST_F(GeminiSession, FullSession) {
    GeminiPeer::Script script;
    script.go_away_after_captions = true;
    GeminiPeer peer(script);
    auto p = provider(peer);
    auto format = rt.run(p->start({"pt-BR", "en", false}, log.sender()));
    ASSERT_TRUE(format) << format.error().to_string();
    // A packet of 100 ms at 16 kHz holds 1,600 samples of two bytes, which gives the 3,200 bytes
    // of each packet sent below.
    EXPECT_EQ(*format, (SessionAudioFormat{100ms, 16000, 24000, true}));

    auto conn = peer.wait_connection();
    ASSERT_TRUE(conn);
    // The override is used as it is: no key in the address, no header of its own.
    EXPECT_EQ(conn->request().target, "/ws/google.ai.generativelanguage.v1beta.GenerativeService.BidiGenerateContent");
    EXPECT_FALSE(conn->request().header("Authorization"));
    ASSERT_TRUE(conn->wait_frames(1));
    EXPECT_EQ(conn->texts()[0],
              R"({"setup":{"generationConfig":{"responseModalities":["AUDIO"],"translationConfig":{"echoTargetLanguage":false,"targetLanguageCode":"pt-BR"}},"inputAudioTranscription":{},"model":"models/gemini-3.5-live-translate-preview","outputAudioTranscription":{}}})");

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p->try_send_audio(packet(3200, 16000, 7)));
    // One setup frame, the three packets, and two more that the test does not send: silence the
    // session adds by itself once the audio stops.
    ASSERT_TRUE(conn->wait_frames(1 + 3 + 2));
    auto frames = conn->frames();
    // Frame 0 is the setup message, so the audio checks start at 1 and take in the silence as
    // well.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        auto j = nlohmann::json::parse(frames[i].data);
        EXPECT_EQ(j["realtimeInput"]["audio"]["mimeType"], "audio/pcm;rate=16000");
        // Base64 turns every started group of three bytes into four characters: 3,200 bytes make
        // 1,067 groups, so 4,268 characters. The silence has to reach the same length.
        EXPECT_EQ(j["realtimeInput"]["audio"]["data"].get<std::string>().size(), 4268u);
    }

    // The list is copied only after the go-away notice is in it. The exact counts below need the
    // captions and the audio to be logged before that notice.
    ASSERT_TRUE(log.wait_for_kind<ProviderEvent::Status>());
    auto events = log.events();
    auto transcripts = EventLog::of_kind<ProviderEvent::Transcript>(events);
    // The pieces are the running text of the turn's captions; the turn's end closes both.
    ASSERT_EQ(transcripts.size(), 4u);
    // The flag tells the two texts apart: false for what was said, true for its translation.
    EXPECT_EQ(transcripts[0], (ProviderEvent::Transcript{"hola", false, TranscriptStage::Delta}));
    EXPECT_EQ(transcripts[1], (ProviderEvent::Transcript{"hello", true, TranscriptStage::Delta}));
    EXPECT_EQ(transcripts[2], (ProviderEvent::Transcript{"", false, TranscriptStage::Final}));
    EXPECT_EQ(transcripts[3], (ProviderEvent::Transcript{"", true, TranscriptStage::Final}));
    auto audio = EventLog::of_kind<ProviderEvent::Audio>(events);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].sample_rate, 24000u);
    // 4,800 bytes are 2,400 samples of two bytes, or 100 ms at 24 kHz.
    EXPECT_EQ(audio[0].pcm->size(), 4800u);
    EXPECT_EQ(EventLog::of_kind<ProviderEvent::Status>(events)[0].notice, ProviderEvent::Status::Notice::GoingAway);
    EXPECT_TRUE(EventLog::of_kind<ProviderEvent::Usage>(events).empty());

    // Closing sends nothing more; the reader drains and ends without an event.
    std::size_t before_close = conn->frames().size();
    p->close();
    // The log gives up the sender it handed to start before the wait, so that the channel's end
    // depends on the session alone.
    log.release_sender();
    ASSERT_TRUE(log.wait_ended());
    EXPECT_LE(conn->frames().size(), before_close + 1);  // at most a silence batch already under way
    EXPECT_TRUE(EventLog::of_kind<ProviderEvent::Error>(log.events()).empty());
}

// Messages that carry several parts at once (a transcription with the translated speech, the last
// piece with the turn's end) lose none of them, and the events keep the order of the parts.
TEST_F(GeminiSession, CombinedMessagesYieldEveryPartInOrder) {
    GeminiPeer::Script script;
    script.combined_messages = true;
    script.captions = {{"Good morning all", "Buenos días a todos"}};
    GeminiPeer peer(script);
    auto p = provider(peer);
    ASSERT_TRUE(rt.run(p->start({"es", "en", false}, log.sender())));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p->try_send_audio(packet(3200, 16000, 7)));
    // Three source pieces, four translated ones and the two ends make nine. The audio is not
    // counted, but it has its place after the second transcript, so it is in the log by then.
    ASSERT_TRUE(log.wait_for_kind<ProviderEvent::Transcript>(9));

    // Each event becomes one short string, so a single comparison checks both content and order.
    // Pieces keep their leading space, as in "in: morning", and the source runs out of words
    // before the translation does.
    std::vector<std::string> seen;
    for (const auto& e : log.events()) {
        if (const auto* t = e.get_if<ProviderEvent::Transcript>()) {
            seen.push_back(std::string(t->is_output ? "out" : "in") +
                           (t->stage == TranscriptStage::Final ? " end" : ":" + t->text));
        } else if (const auto* a = e.get_if<ProviderEvent::Audio>()) {
            seen.push_back("audio " + std::to_string(a->pcm->size()));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"in:Good", "out:Buenos", "audio 4800", "in: morning", "out: días",
                                              "in: all", "out: a", "out: todos", "in end", "out end"}));
    p->close();
}

TEST_F(GeminiSession, SetupFailuresTable) {
    GeminiPeer::Script error;
    // The service repeats the key in its own error text. The wanted error keeps the rest of that
    // text to the letter, with only the key replaced.
    error.setup_error = R"({"error":{"code":400,"message":"API key not valid: key=)" + kGeminiKey + R"("}})";
    GeminiPeer::Script silent;
    silent.silent = true;
    GeminiPeer::Script slow;
    slow.setup_delay = 1800ms;  // past the short set-up deadline
    struct Case { const char* name; GeminiPeer::Script script; ProviderError want; std::chrono::milliseconds setup; };
    const Case cases[] = {
        {"error", error, ProviderError::message_error(R"({"error":{"code":400,"message":"API key not valid: key=<redacted>"}})"),
         kPatientSetup},
        {"silent", silent, ProviderError::timeout("gemini session setup timed out"), kShortSetup},
        {"slow", slow, ProviderError::timeout("gemini session setup timed out"), kShortSetup},
    };
    // Every case gets a new peer and a new provider, so a failed set-up leaves nothing behind for
    // the next one.
    for (const auto& c : cases) {
        GeminiPeer peer(c.script);
        auto p = provider(peer, c.setup);
        auto r = rt.run(p->start({"en", std::nullopt, false}, log.sender()));
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.want) << c.name;
    }
}

TEST_F(GeminiSession, SlowSetupWithinTheDeadlineSucceeds) {
    GeminiPeer::Script slow;
    // The delay is waited out under the patient limit that provider() uses by default: a late
    // answer alone is no failure.
    slow.setup_delay = 300ms;
    GeminiPeer peer(slow);
    auto p = provider(peer);
    auto r = rt.run(p->start({"en", std::nullopt, false}, log.sender()));
    ASSERT_TRUE(r) << r.error().to_string();
    p->close();
}

TEST_F(GeminiSession, ServiceCloseWhileRunningIsAnError) {
    GeminiPeer::Script script;
    // 1011 is the WebSocket close code for an internal error at the service.
    script.close_after_captions = 1011;
    GeminiPeer peer(script);
    auto p = provider(peer);
    ASSERT_TRUE(rt.run(p->start({"en", std::nullopt, false}, log.sender())));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p->try_send_audio(packet(3200, 16000)));
    ASSERT_TRUE(log.wait_for_kind<ProviderEvent::Error>());
    EXPECT_EQ(EventLog::of_kind<ProviderEvent::Error>(log.events())[0].text,
              runtime::managed_close_message(CloseFrame{1011, "peer closing"}));
    p->close();
}
