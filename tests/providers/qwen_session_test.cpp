// A Qwen session against the fake service: the configuration exactly as sent after
// "session.created", 3,200-byte appends every 100 ms, captions, audio and per-response usage,
// "session.finish", and the set-up failures.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "session_fixture.hpp"
#include "vokari/core/log.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/providers/qwen/qwen_provider.hpp"

using namespace vokari::providers;
using namespace vokari::providers::test;
using vokari::peers::QwenPeer;

namespace {

// Each test here scripts a local QwenPeer, points a real QwenProvider at its URL and then checks
// both ends: the frames and headers the peer recorded, and the result of start() with the events
// that reached the fixture's log. A session runs start, then audio, then close, and the tests wait
// for a frame count or an event kind before reading either record, since traffic arrives
// asynchronously. This key is what the peer must see in the Authorization header and what must be
// absent from error text.
const std::string kQwenKey = "qk-SECRET-2";

// Parsing with exceptions turned off yields a discarded value for malformed text, which is not an
// object, so such frames give an empty string and simply fail to match in a count. A "type" that
// is present but not a string would still throw.
std::string type_of(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    return j.is_object() && j.contains("type") ? j["type"].get<std::string>() : "";
}

class QwenSession : public SessionFixture {
protected:
    // The default set-up time is the patient one, so a slow machine does not turn a test that
    // expects success into a timeout; only a test that wants the timeout passes a shorter one.
    std::unique_ptr<QwenProvider> provider(const QwenPeer& peer, QwenProvider::Settings settings = {},
                                           std::chrono::milliseconds setup = kPatientSetup) {
        // Fills the region only when the caller left it empty, so a test that sets its own keeps
        // it.
        if (!settings.region) settings.region = QwenRegion::Beijing;
        return std::make_unique<QwenProvider>(kQwenKey, std::nullopt, peer.url(), std::move(settings),
                                              ProviderTimings{setup, {}, trusting_test_ca()});
    }
};

}  // namespace

TEST_F(QwenSession, FullSession) {
    // The capture has to exist before start(), because the configuration line checked below is
    // logged while the session is being set up.
    vokari::log::Capture capture;
    QwenPeer peer;
    auto p = provider(peer);
    auto format = rt.run(p->start({"en", "zh", false}, log.sender()));
    ASSERT_TRUE(format) << format.error().to_string();
    EXPECT_EQ(*format, (SessionAudioFormat{100ms, 16000, 24000, true}));

    auto conn = peer.wait_connection();
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->request().target, "/api-ws/v1/realtime?model=qwen3.8-livetranslate-flash-realtime");
    EXPECT_EQ(conn->request().header("Authorization"), "Bearer " + kQwenKey);
    ASSERT_TRUE(conn->wait_frames(1));
    // Compared as raw text, so key order and any additional field count too. The voice is stated
    // twice, under audio.output and directly in session, because the two service forms read it
    // from different places. The "zh" given to start() does not appear: only the target language
    // is sent.
    EXPECT_EQ(conn->texts()[0],
              R"({"session":{"audio":{"input":{"turn_detection":{"type":"server_vad"}},"output":{"voice":"Tina"}},)"
              R"("output_modalities":["text","audio"],"translation":{"language":"en"},"voice":"Tina"},)"
              R"("type":"session.update"})");
    auto lines = capture.texts(vokari::log::Stream::Err);
    auto config = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("VOKARI_QWEN_CONFIG"); });
    ASSERT_NE(config, lines.end());
    EXPECT_TRUE(config->ends_with(" turn_detection=server_vad silence_duration_ms=Some(500) builtin_voice=true")) << *config;

    // Voiced input: three 100 ms appends, then silence appends while the input is quiet.
    std::vector<std::uint8_t> voiced;
    // Makes 1,600 samples, 100 ms at 16 kHz, alternating between -2000 and 2000 so the input
    // registers as voice. Each sample is written low byte first: 2000 is 0x07D0 and becomes D0 07,
    // -2000 becomes 30 F8.
    for (int i = 0; i < 1600; ++i) {
        std::int16_t s = i % 2 ? 2000 : -2000;
        voiced.push_back(static_cast<std::uint8_t>(s & 0xFF));
        voiced.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p->try_send_audio(PcmPacket{make_pcm(voiced), 16000, 1}));
    // One configuration frame, three voiced appends and three silence appends, so the indexes run
    // 0, 1 to 3 and 4 to 6. More silence may already have arrived, which is why the loop goes by
    // the actual size.
    ASSERT_TRUE(conn->wait_frames(1 + 3 + 3));
    auto frames = conn->frames();
    for (std::size_t i = 1; i < frames.size(); ++i) {
        auto j = nlohmann::json::parse(frames[i].data);
        EXPECT_EQ(j["type"], "input_audio_buffer.append");
        EXPECT_EQ(frames[i].data.find(R"({"audio":")"), 0u);
        // Base64 turns each started group of 3 bytes into 4 characters: 3,200 bytes make 1,067
        // groups, hence 4,268 characters. Silence appends must have the same size as voiced ones.
        EXPECT_EQ(j["audio"].get<std::string>().size(), 4268u);  // 3,200 bytes
    }
    // Frames 5 and 6 are the second and third silence appends, so this measures the pacing of
    // silence alone. The nominal gap is 100 ms; 70 leaves room for scheduling jitter while still
    // catching silence sent in a burst.
    EXPECT_GE(frames[6].at - frames[5].at, 70ms);
    ASSERT_NE(p->latency_probe(), nullptr);
    EXPECT_NE(p->latency_probe()->first_voice_stamp.load(), 0u);

    // The exact counts below rely on the first response's captions and audio being delivered
    // before its usage, so waiting for the usage is enough to have them all.
    ASSERT_TRUE(log.wait_for_kind<ProviderEvent::Usage>());
    auto events = log.events();
    auto transcripts = EventLog::of_kind<ProviderEvent::Transcript>(events);
    ASSERT_EQ(transcripts.size(), 4u);
    EXPECT_EQ(transcripts[0], (ProviderEvent::Transcript{"你好", false, TranscriptStage::Delta}));
    EXPECT_EQ(transcripts[1], (ProviderEvent::Transcript{"你好", false, TranscriptStage::Final}));
    EXPECT_EQ(transcripts[2], (ProviderEvent::Transcript{"Hello", true, TranscriptStage::Delta}));
    EXPECT_EQ(transcripts[3], (ProviderEvent::Transcript{"Hello", true, TranscriptStage::Final}));
    auto audio = EventLog::of_kind<ProviderEvent::Audio>(events);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].sample_rate, 24000u);
    // 4,800 bytes are 2,400 16-bit samples, 100 ms at 24 kHz.
    EXPECT_EQ(audio[0].pcm->size(), 4800u);
    auto usage = EventLog::of_kind<ProviderEvent::Usage>(events);
    EXPECT_EQ(usage[0].response_id, "resp_1");
    EXPECT_FALSE(usage[0].snapshot);
    EXPECT_EQ(usage[0].usage.total_tokens, 10.0);
    EXPECT_EQ(usage[0].usage.output_text_tokens, 2.5);

    // The earlier vector is a snapshot from just after set-up, so it is taken again; the lambda
    // below holds it by reference and counts in the refreshed lines.
    lines = capture.texts(vokari::log::Stream::Err);
    auto count = [&](std::string_view prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    };
    EXPECT_EQ(count("VOKARI_QWEN_LATENCY session="), 4);  // first voice, speech started, stopped, first audio

    p->close();
    ASSERT_TRUE(log.wait_for_kind<ProviderEvent::Closed>());
    ASSERT_TRUE(conn->wait_ended());
    // Read only after the connection has ended, so the list is complete and the last text really
    // is the last one sent. The finish message must go out once, with no append after it.
    auto texts = conn->texts();
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const auto& t) { return type_of(t) == "session.finish"; }), 1);
    EXPECT_EQ(texts.back(), R"({"type":"session.finish"})");
    // close() does not cut the session off at once: the usage of a second response still arrives,
    // and it must be in the log by the time Closed is.
    usage = EventLog::of_kind<ProviderEvent::Usage>(log.events());
    ASSERT_EQ(usage.size(), 2u);
    EXPECT_EQ(usage[1].response_id, "resp_2");
}

TEST_F(QwenSession, CloneModesAreConfirmed) {
    {
        QwenPeer peer;
        // Settings are given in the order system voice, saved voice, real-time clone switch,
        // region. With the switch on, the update names the voice "default", asks for cloning
        // "always" and, unlike the system voice in FullSession, carries no turn_detection.
        auto p = provider(peer, {std::nullopt, std::nullopt, true, QwenRegion::Beijing});
        ASSERT_TRUE(rt.run(p->start({"ja", std::nullopt, false}, log.sender())));
        auto conn = peer.wait_connection();
        ASSERT_TRUE(conn && conn->wait_frames(1));
        EXPECT_EQ(conn->texts()[0],
                  R"({"session":{"audio":{"output":{"voice":"default"}},"enable_voice_clone":true,)"
                  R"("output_modalities":["text","audio"],"translation":{"language":"ja"},"voice":"default",)"
                  R"("voice_clone_options":{"frequency":"always"}},"type":"session.update"})");
        p->close();
    }
    // `flat`: the echo puts "voice" beside the other session fields, as the public reference does.
    struct Case { QwenProvider::Settings settings; std::optional<std::string> echoed; std::optional<std::string> error; bool flat = false; };
    QwenClonedVoice saved{"vcAbc123", "qwen3.8-livetranslate-flash-realtime", {QwenRegion::Beijing, ""}, std::nullopt};
    // Cloned voices must come back as requested. The saved voice sends "vcAbc123", so an echo of
    // "vcOther" fails the start, and the real-time clone sends "default", so "Tina" fails it. Both
    // echo shapes are tried for each mode, since a lookup in only one place would miss the other.
    const Case cases[] = {
        {{std::nullopt, std::nullopt, true, QwenRegion::Beijing}, "Tina", "qwen selected voice mode was not confirmed by server"},
        {{std::nullopt, saved, false, QwenRegion::Beijing}, std::nullopt, std::nullopt},
        {{std::nullopt, saved, false, QwenRegion::Beijing}, "vcOther", "qwen selected voice mode was not confirmed by server"},
        {{"Ethan", std::nullopt, false, QwenRegion::Beijing}, "Serena", std::nullopt},  // built-in: not compared
        {{std::nullopt, std::nullopt, true, QwenRegion::Beijing}, std::nullopt, std::nullopt, true},
        {{std::nullopt, saved, false, QwenRegion::Beijing}, std::nullopt, std::nullopt, true},
        {{std::nullopt, saved, false, QwenRegion::Beijing}, "vcOther", "qwen selected voice mode was not confirmed by server", true},
        {{std::nullopt, std::nullopt, true, QwenRegion::Beijing}, "Tina", "qwen selected voice mode was not confirmed by server", true},
    };
    // Every case gets its own peer and provider, but the fixture's log is shared and keeps
    // growing, so only the result of start() is judged here.
    for (const auto& c : cases) {
        QwenPeer::Script script;
        script.echoed_voice = c.echoed;
        script.flat_echo = c.flat;
        QwenPeer peer(script);
        auto p = provider(peer, c.settings);
        auto r = rt.run(p->start({"en", std::nullopt, false}, log.sender()));
        SCOPED_TRACE(c.echoed.value_or("as sent") + (c.flat ? " flat" : " nested"));
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error(), ProviderError::message_error(*c.error));
        } else {
            ASSERT_TRUE(r) << r.error().to_string();
        }
        // Also reached after a failed start, so close() has to cope with a session that never got
        // going.
        p->close();
    }
}

// The service's reference echoes the real-time clone as its "enable_voice_clone" switch, without
// naming a voice: that confirms it. An echo without either confirms nothing, and says so by its
// cause, which the window turns into the advice to pick a system voice.
TEST_F(QwenSession, RealtimeCloneIsConfirmedByItsSwitch) {
    struct Case { bool flat; bool drop_switch; bool confirmed; };
    // The first two cases keep the switch in either echo shape and pass; the third drops both
    // voice and switch, leaving nothing to confirm the clone.
    const Case cases[] = {{false, false, true}, {true, false, true}, {false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flat ? "flat" : "nested") + (c.drop_switch ? ", no switch" : ""));
        QwenPeer::Script script;
        script.flat_echo = c.flat;
        script.echo_without_voice = true;
        script.echo_without_clone_switch = c.drop_switch;
        QwenPeer peer(script);
        auto p = provider(peer, {std::nullopt, std::nullopt, true, QwenRegion::Beijing});
        auto r = rt.run(p->start({"en", std::nullopt, false}, log.sender()));
        if (c.confirmed) {
            EXPECT_TRUE(r) << r.error().to_string();
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().code, vokari::ErrorCode::QwenVoiceNotConfirmed);
            EXPECT_EQ(r.error().coded_text(), "QWEN_VOICE_NOT_CONFIRMED: qwen selected voice mode was not confirmed by server");
        }
        p->close();
    }
    // A saved voice is confirmed only by its own id.
    QwenPeer::Script script;
    // The voice is withheld but the clone switch is not dropped, which shows that the switch,
    // enough for a real-time clone, does not stand in for a saved voice's id.
    script.echo_without_voice = true;
    QwenPeer peer(script);
    QwenClonedVoice saved{"vcAbc123", "qwen3.8-livetranslate-flash-realtime", {QwenRegion::Beijing, ""}, std::nullopt};
    auto p = provider(peer, {std::nullopt, saved, false, QwenRegion::Beijing});
    auto r = rt.run(p->start({"en", std::nullopt, false}, log.sender()));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, vokari::ErrorCode::QwenVoiceNotConfirmed);
}

TEST_F(QwenSession, SetupFailuresTable) {
    QwenPeer::Script error;
    // The key occurs twice in the message so that replacing only its first occurrence would fail
    // the comparison. The expected error is the service's whole JSON text with both occurrences
    // redacted.
    error.setup_error = R"({"type":"error","error":{"message":"Invalid API-key )" + kQwenKey + R"( key=)" + kQwenKey + R"("}})";
    QwenPeer::Script silent;
    silent.silent = true;
    struct Case { const char* name; QwenPeer::Script script; ProviderError want; std::chrono::milliseconds setup; };
    const Case cases[] = {
        {"error", error, ProviderError::message_error(R"({"type":"error","error":{"message":"Invalid API-key <redacted> key=<redacted>"}})"),
         kPatientSetup},
        {"silent", silent, ProviderError::timeout("qwen session setup timed out"), kShortSetup},
    };
    for (const auto& c : cases) {
        QwenPeer peer(c.script);
        auto p = provider(peer, {}, c.setup);
        auto r = rt.run(p->start({"en", std::nullopt, false}, log.sender()));
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.want) << c.name;
    }
}

// Built through build_provider with empty keys, so the URL and the bearer token can only come from
// the managed route. The route's mode, direction and run id travel as request headers, the first
// two in lower case.
TEST_F(QwenSession, ManagedRouteNeedsNoKeyAndRedactsTheToken) {
    QwenPeer::Script script;
    // The token is placed in an error that comes after start() has succeeded, so this covers
    // redaction in the event path, where SetupFailuresTable covers the error returned by start().
    script.error_after_captions = R"({"type":"error","error":{"message":"relay token tok-SECRET-3 expired"}})";
    QwenPeer peer(script);
    ProviderSessionConfig config;
    config.managed_route = ManagedRoute{peer.url(), "tok-SECRET-3", std::string("run-1"), vokari::api::SessionMode::Meeting, vokari::api::Direction::Listen};
    config.connect = trusting_test_ca();
    auto built = runtime::build_provider(ProviderKind::Qwen, ProviderKeys{}, config);
    ASSERT_TRUE(built);
    auto p = std::move(built).value();
    ASSERT_TRUE(rt.run(p->start({"en", std::nullopt, false}, log.sender())));
    auto conn = peer.wait_connection();
    ASSERT_TRUE(conn);
    EXPECT_EQ(conn->request().header("Authorization"), "Bearer tok-SECRET-3");
    EXPECT_EQ(conn->request().header("X-Vokari-Direction"), "listen");
    EXPECT_EQ(conn->request().header("X-Vokari-Mode"), "meeting");
    EXPECT_EQ(conn->request().header("X-Vokari-Session-Run"), "run-1");
    // Three 100 ms packets, as in FullSession, move the peer on to its captions, which the
    // scripted error follows.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p->try_send_audio(packet(3200, 16000)));
    ASSERT_TRUE(log.wait_for_kind<ProviderEvent::Error>());
    auto errors = EventLog::of_kind<ProviderEvent::Error>(log.events());
    EXPECT_EQ(errors[0].text, R"({"type":"error","error":{"message":"relay token <redacted> expired"}})");
    p->close();
}
