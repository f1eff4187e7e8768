// Qwen sessions against the stand-in written from the service's public reference, which reads the
// voice only as a member of "session" and knows nothing of "audio.output": the real-time clone, a
// pre-created voice and a system voice each start and speak; a voice the service does not take
// fails the start.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "session_fixture.hpp"
#include "vokari/peers/qwen_reference_peer.hpp"
#include "vokari/providers/qwen/qwen_provider.hpp"

using namespace vokari::providers;
using namespace vokari::providers::test;
using vokari::peers::QwenReferencePeer;

namespace {

const std::string kReferenceKey = "qk-REFERENCE-1";
const QwenClonedVoice kReferenceSaved{"vc-ref-1", "qwen3.8-livetranslate-flash-realtime", {QwenRegion::Beijing, ""}, std::nullopt};

std::vector<std::uint8_t> reference_voiced_100ms() {
    std::vector<std::uint8_t> pcm;
    for (int i = 0; i < 1600; ++i) {
        const std::int16_t s = i % 2 ? 3000 : -3000;
        pcm.push_back(static_cast<std::uint8_t>(s & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return pcm;
}

class QwenReferenceSession : public SessionFixture {
protected:
    std::unique_ptr<QwenProvider> provider(const QwenReferencePeer& peer, QwenProvider::Settings settings) {
        settings.region = QwenRegion::Beijing;
        return std::make_unique<QwenProvider>(kReferenceKey, std::nullopt, peer.url(), std::move(settings),
                                              ProviderTimings{kPatientSetup, {}, trusting_test_ca()});
    }
};

}  // namespace

TEST_F(QwenReferenceSession, EachVoiceModeStartsAndSpeaks) {
    struct Case {
        const char* name;
        QwenProvider::Settings settings;
        std::string voice;      // the voice the service's configuration holds
        std::string frequency;  // its cloning frequency; empty: no cloning
    };
    const Case cases[] = {
        {"real-time clone", {std::nullopt, std::nullopt, true, std::nullopt}, "default", "always"},
        {"pre-created voice", {std::nullopt, kReferenceSaved, false, std::nullopt}, "vc-ref-1", "never"},
        {"system voice", {"Ethan", std::nullopt, false, std::nullopt}, "Ethan", ""},
        {"no voice chosen", {std::nullopt, std::nullopt, false, std::nullopt}, "Tina", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QwenReferencePeer::Script script;
        script.accepted_key = kReferenceKey;
        script.created_voices = {"vc-ref-1"};
        QwenReferencePeer peer(script);
        EventLog events{rt};
        auto p = provider(peer, c.settings);
        auto started = rt.run(p->start({"en", std::nullopt, false}, events.sender()));
        ASSERT_TRUE(started) << started.error().to_string();
        EXPECT_TRUE(peer.errors().empty()) << peer.errors().front();
        ASSERT_EQ(peer.configurations().size(), 1u);
        const auto config = nlohmann::json::parse(peer.configurations()[0]);
        EXPECT_EQ(config.value("voice", ""), c.voice);
        EXPECT_EQ(config.value("enable_voice_clone", false), !c.frequency.empty());
        if (!c.frequency.empty()) EXPECT_EQ(config["voice_clone_options"].value("frequency", ""), c.frequency);
        EXPECT_EQ(config["translation"].value("language", ""), "en");

        const auto voiced = reference_voiced_100ms();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(p->try_send_audio(PcmPacket{make_pcm(voiced), 16000, 1}));
        ASSERT_TRUE(events.wait_for_kind<ProviderEvent::Usage>());
        const auto all = events.events();
        const auto audio = EventLog::of_kind<ProviderEvent::Audio>(all);
        ASSERT_EQ(audio.size(), 1u);
        EXPECT_EQ(audio[0].sample_rate, 24000u);
        EXPECT_EQ(audio[0].pcm->size(), 300u * 24 * 2);
        const auto transcripts = EventLog::of_kind<ProviderEvent::Transcript>(all);
        ASSERT_FALSE(transcripts.empty());
        EXPECT_EQ(transcripts.back(), (ProviderEvent::Transcript{"Hello", true, TranscriptStage::Final}));
        p->close();
    }
}

// A voice the service does not take ends the start: a refusal it states as an "error" comes back
// as its text, one it shows only by keeping its own voice is the unconfirmed voice mode.
TEST_F(QwenReferenceSession, AVoiceTheServiceDoesNotTakeFailsTheStart) {
    struct Case {
        const char* name;
        QwenProvider::Settings settings;
        bool keep_default_voice;
        vokari::ErrorCode code;
        std::string text;  // contained in the failure's text
    };
    const Case cases[] = {
        {"real-time clone kept from", {std::nullopt, std::nullopt, true, std::nullopt}, true,
         vokari::ErrorCode::QwenVoiceNotConfirmed, "qwen selected voice mode was not confirmed by server"},
        {"pre-created voice kept from", {std::nullopt, kReferenceSaved, false, std::nullopt}, true,
         vokari::ErrorCode::QwenVoiceNotConfirmed, "qwen selected voice mode was not confirmed by server"},
        {"pre-created voice unknown", {std::nullopt, QwenClonedVoice{"vc-gone", kReferenceSaved.target_model, kReferenceSaved.scope, std::nullopt}, false, std::nullopt},
         false, vokari::ErrorCode{}, "Voice not found: vc-gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QwenReferencePeer::Script script;
        script.created_voices = {"vc-ref-1"};
        script.keep_default_voice = c.keep_default_voice;
        QwenReferencePeer peer(script);
        auto p = provider(peer, c.settings);
        auto r = rt.run(p->start({"en", std::nullopt, false}, log.sender()));
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().to_string().find(c.text), std::string::npos) << r.error().to_string();
        if (c.code != vokari::ErrorCode{}) EXPECT_EQ(r.error().code, c.code);
    }
}
