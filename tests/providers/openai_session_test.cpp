// An OpenAI session against the fake service: the update only after "session.created", 9,600
// bytes every 200 ms, deltas and audio, "session.close" answered by "session.closed", and the
// set-up failures. The user's key never shows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "session_fixture.hpp"
#include "vokari/core/log.hpp"
#include "vokari/peers/openai_peer.hpp"
#include "vokari/providers/openai/openai_provider.hpp"

using namespace vokari::providers;
using namespace vokari::providers::test;
using vokari::peers::OpenAiPeer;

namespace {

const std::string kOpenAiKey = "sk-SECRET";

class OpenAiSession : public SessionFixture {
protected:
    std::unique_ptr<OpenAiProvider> provider(const OpenAiPeer& peer, std::chrono::milliseconds setup = kPatientSetup) {
        return std::make_unique<OpenAiProvider>(kOpenAiKey, peer.url(), ProviderTimings{setup, {}, trusting_test_ca()});
    }
};

}  // namespace

TEST_F(OpenAiSession, FullSession) {
    OpenAiPeer::Script script;
    script.early_updated = true;  // ignored: the update has not been sent yet
    OpenAiPeer peer(script);
    auto p = provider(peer);
    auto format = rt.run(p->start({"es", std::nullopt, false}, log.sender()));
    ASSERT_TRUE(format) << format.error().to_string();
    EXPECT_EQ(*format, (SessionAudioFormat{200ms, 24000, 24000, true}));

    auto conn = peer.wait_connection();
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->request().target, "/v1/realtime/translations?model=gpt-realtime-translate");
    EXPECT_EQ(conn->request().header("Authorization"), "Bearer " + kOpenAiKey);
    ASSERT_TRUE(conn->wait_frames(1));
    EXPECT_EQ(conn->texts()[0], R"({"session":{"audio":{"output":{"language":"es"}}},"type":"session.update"})");

    // 200 ms packets at 24 kHz: one 9,600-byte append each, then silence every 200 ms.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(p->try_send_audio(packet(9600, 24000, 3)));
    ASSERT_TRUE(conn->wait_frames(1 + 2 + 3));
    auto frames = conn->frames();
    for (std::size_t i = 1; i < frames.size(); ++i) {
        auto j = nlohmann::json::parse(frames[i].data);
        EXPECT_EQ(j["type"], "session.input_audio_buffer.append");
        EXPECT_EQ(j["audio"].get<std::string>().size(), 12800u);
    }
    // The three silences go out 400, 600 and 800 ms after the last audio. Measured over the three
    // of them, a late arrival of one frame at the peer cannot pass for a fast pace.
    EXPECT_GE(frames[5].at - frames[2].at, 600ms);

    ASSERT_TRUE(log.wait_for_kind<ProviderEvent::Audio>());
    auto events = log.events();
    auto transcripts = EventLog::of_kind<ProviderEvent::Transcript>(events);
    ASSERT_EQ(transcripts.size(), 2u);
    EXPECT_EQ(transcripts[0], (ProviderEvent::Transcript{"hello", false, TranscriptStage::Delta}));
    EXPECT_EQ(transcripts[1], (ProviderEvent::Transcript{"hola", true, TranscriptStage::Delta}));
    auto audio = EventLog::of_kind<ProviderEvent::Audio>(events);
    EXPECT_EQ(audio[0].sample_rate, 24000u);
    EXPECT_EQ(audio[0].pcm->size(), 9600u);

    p->close();
    ASSERT_TRUE(log.wait_for_kind<ProviderEvent::Closed>());
    ASSERT_TRUE(conn->wait_ended());
    auto texts = conn->texts();
    EXPECT_EQ(texts.back(), R"({"type":"session.close"})");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(R"({"type":"session.close"})")), 1);
    // The socket ends with a closing handshake, not a dropped connection.
    const auto close = conn->close_received();
    ASSERT_TRUE(close.has_value());
    EXPECT_EQ(close->first, 1000);
}

TEST_F(OpenAiSession, ErrorEventNeverShowsTheKey) {
    vokari::log::Capture capture;
    OpenAiPeer::Script script;
    script.error_after_captions = R"({"type":"error","error":{"message":"bad request key=sk-SECRET","key":"sk-SECRET"}})";
    OpenAiPeer peer(script);
    auto p = provider(peer);
    ASSERT_TRUE(rt.run(p->start({"en", std::nullopt, false}, log.sender())));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(p->try_send_audio(packet(9600, 24000)));
    ASSERT_TRUE(log.wait_for_kind<ProviderEvent::Error>());
    p->close();
    for (const auto& e : EventLog::of_kind<ProviderEvent::Error>(log.events())) {
        EXPECT_EQ(e.text.find("sk-SECRET"), std::string::npos) << e.text;
        EXPECT_NE(e.text.find("<redacted>"), std::string::npos) << e.text;
    }
    for (const auto& line : capture.lines()) EXPECT_EQ(line.text.find("sk-SECRET"), std::string::npos) << line.text;
}

TEST_F(OpenAiSession, SetupFailuresTable) {
    OpenAiPeer::Script error;
    error.setup_error = R"({"type":"error","error":{"message":"Incorrect API key provided: sk-SECRET"}})";
    OpenAiPeer::Script silent;
    silent.silent = true;
    struct Case { const char* name; OpenAiPeer::Script script; ProviderError want; std::chrono::milliseconds setup; };
    const Case cases[] = {
        {"error", error, ProviderError::message_error(R"({"type":"error","error":{"message":"Incorrect API key provided: <redacted>"}})"),
         kPatientSetup},
        {"silent", silent, ProviderError::timeout("openai session setup timed out"), kShortSetup},
    };
    for (const auto& c : cases) {
        OpenAiPeer peer(c.script);
        auto p = provider(peer, c.setup);
        auto r = rt.run(p->start({"en", std::nullopt, false}, log.sender()));
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.want) << c.name;
    }
}
