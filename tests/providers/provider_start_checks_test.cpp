// What every adapter refuses before it opens a connection, and the session handle's answers.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "test_support.hpp"
#include "vokari/core/log.hpp"
#include "vokari/providers/doubao/doubao_provider.hpp"
#include "vokari/providers/gemini/gemini_provider.hpp"
#include "vokari/providers/openai/openai_provider.hpp"
#include "vokari/providers/qwen/qwen_provider.hpp"

using namespace vokari::providers;
using vokari::providers::test::packet;
using vokari::providers::test::run_on;

namespace {

// Runs one start to its end on an io_context of its own and returns the refusal. The receiver
// stays in scope until then, so the event channel is not closed from this side during the start. A
// start that succeeds by mistake is reported here and gives a default error. The check is an
// EXPECT because an ASSERT cannot be used in a function that returns a value.
ProviderError start_error(TranslationProvider& p, ProviderStartRequest request) {
    boost::asio::io_context io;
    auto [events, rx] = make_event_channel();
    auto r = run_on(io, p.start(std::move(request), events));
    EXPECT_FALSE(r.has_value());
    return r ? ProviderError{} : r.error();
}

// The target comes first: to("ja", "en") asks for Japanese from English speech. Without a source
// the request leaves it open.
ProviderStartRequest to(std::string target, std::optional<std::string> source = std::nullopt, bool mixed = false) {
    return ProviderStartRequest{std::move(target), std::move(source), mixed};
}

// Goes through the same factory for all four services. Keys and configuration are empty by
// default, which must not stop the construction: what is missing is reported by start.
std::unique_ptr<TranslationProvider> build(ProviderKind kind, ProviderKeys keys = {}, ProviderSessionConfig config = {}) {
    auto p = runtime::build_provider(kind, keys, config);
    EXPECT_TRUE(p.has_value());
    return std::move(p).value();
}

// The defaults agree with a Beijing configuration without a workspace, and the id has an accepted
// form. A row in the table below then changes one of these and meets the refusal for that one
// alone.
QwenClonedVoice clone(std::string id = "vcAbc123", std::string workspace = "", QwenRegion region = QwenRegion::Beijing) {
    return QwenClonedVoice{std::move(id), "qwen3.8-livetranslate-flash-realtime", {region, std::move(workspace)}, std::nullopt};
}

// The managed route points at port 1 of this machine. The rows that use it expect a refusal from
// the configuration, so the address is there to be present and not to be reached.
ManagedRoute route() { return ManagedRoute{"wss://127.0.0.1:1/v1/proxy/x/realtime", "tok", std::nullopt, vokari::api::SessionMode::Meeting, vokari::api::Direction::Speak}; }

}  // namespace

TEST(ProviderConstruction, NeverFailsAndEveryHandleStartsUnattached) {
    for (auto kind : {ProviderKind::Doubao, ProviderKind::Gemini, ProviderKind::OpenAI, ProviderKind::Qwen}) {
        auto p = build(kind);
        // The rate has to be the service's own, because a wrong one is refused before the state of
        // the session is looked at, and the answers below would then be rate errors.
        std::uint32_t rate = kind == ProviderKind::OpenAI ? 24000 : 16000;
        // Before a start there is no writer, so the packet is refused at once instead of being
        // kept for later.
        auto r = p->try_send_audio(packet(640, rate));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), ProviderError::protocol("provider audio writer not started")) << provider_kind_name(kind);
        EXPECT_FALSE(p->wants_input_drain());
        // Closing works on a session that was never started, and it changes the answer: "not
        // started" becomes "already closed", which stays.
        p->close();
        EXPECT_EQ(p->try_send_audio(packet(640, rate)).error(), ProviderError::protocol("provider session already closed"));
        p->close();  // twice changes nothing
        EXPECT_EQ(p->try_send_audio(packet(640, rate)).error(), ProviderError::protocol("provider session already closed"));
    }
}

// Each session is closed first, so two refusals apply to a packet with the wrong rate. The rate
// error has to win; the right rate then brings out the "already closed" answer.
TEST(ProviderConstruction, RateMismatchIsRefusedFirst) {
    struct Case { ProviderKind kind; std::uint32_t wrong, right; };
    const Case cases[] = {{ProviderKind::Doubao, 48000, 16000}, {ProviderKind::Doubao, 24000, 16000},
                          {ProviderKind::Gemini, 24000, 16000}, {ProviderKind::Qwen, 24000, 16000},
                          {ProviderKind::OpenAI, 16000, 24000}};
    boost::asio::io_context io;
    for (const auto& c : cases) {
        auto p = build(c.kind);
        p->close();
        EXPECT_EQ(p->try_send_audio(packet(640, c.wrong)).error(), ProviderError::sample_rate_mismatch(c.wrong, c.right));
        // The awaited send has to give the same refusals, in the same order, as the immediate one.
        EXPECT_EQ(run_on(io, p->send_audio(packet(640, c.wrong))).error(),
                  ProviderError::sample_rate_mismatch(c.wrong, c.right));
        EXPECT_EQ(run_on(io, p->send_audio(packet(640, c.right))).error(),
                  ProviderError::protocol("provider session already closed"));
    }
}

// Each row names the first refusal that start must report. Rows with more than one thing wrong fix
// the order of the checks: "gemini yue" has no key either, yet the target is what gets reported.
TEST(ProviderStart, RefusalsBeforeConnectingTable) {
    struct Case {
        const char* name;
        ProviderKind kind;
        ProviderKeys keys;
        ProviderSessionConfig config;
        ProviderStartRequest request;
        ProviderError want;
    };
    // The keys are in the order Doubao, Gemini, OpenAI, Qwen, and the last field is the Qwen
    // workspace. With every key present, a row cannot end at a missing key ahead of the check it
    // is about.
    ProviderKeys all{"dk", "gk", "ok", "qk", std::nullopt};
    ProviderSessionConfig beijing;
    beijing.qwen_region = QwenRegion::Beijing;
    // Starts from a configuration with the Beijing region and applies the row's change to it, so
    // Qwen rows do not stop at the missing region. A row can still take the region away, as "qwen
    // clone region" does.
    auto with = [](auto f) {
        ProviderSessionConfig c;
        c.qwen_region = QwenRegion::Beijing;
        f(c);
        return c;
    };
    // Language tags are compared as written, so "EN" is refused where "en" is not. "openai model"
    // has no key, which puts the model check before the key check. "qwen voice on relay" has no
    // key either and is still refused for its voice: a managed route does not skip that check.
    // "qwen no key" has "yue" as its source and gets past the language check, though "yue" as a
    // target is refused.
    const Case cases[] = {
        // Doubao
        {"doubao pair", ProviderKind::Doubao, all, {}, to("ja"), ProviderError::text_error("unsupported doubao speech language/voice combination")},
        {"doubao no key", ProviderKind::Doubao, {}, {}, to("en"), ProviderError::missing_api_key(ProviderKind::Doubao)},
        {"doubao dialogue", ProviderKind::Doubao, all, with([](auto& c) { c.endpoint_override = "wss://h/api/v3/realtime/dialogue"; }), to("en"),
         ProviderError::text_error("dialogue endpoint is not the translation product")},
        {"doubao voice target", ProviderKind::Doubao, all, with([](auto& c) { c.doubao_voice = "zh_female_vv_uranus_bigtts"; }), to("ja", "en"),
         ProviderError::text_error("unsupported doubao speech language/voice combination")},
        {"doubao unknown voice", ProviderKind::Doubao, all, with([](auto& c) { c.doubao_voice = "nobody"; }), to("en"),
         ProviderError::text_error("unsupported doubao voice")},
        {"doubao clone on relay", ProviderKind::Doubao, all, with([](auto& c) { c.doubao_saved_voice = DoubaoClonedVoice{}; c.managed_route = route(); }), to("en"),
         ProviderError::text_error("personal cloned voice cannot be used with the Vokari managed service")},
        {"doubao clone not ready", ProviderKind::Doubao, all,
         with([](auto& c) { c.doubao_saved_voice = DoubaoClonedVoice{{DoubaoVoiceSlot::Prepaid{"S_abc1"}}, "S_abc1", DoubaoVoiceState::Failed, 5, {}}; }),
         to("en"), ProviderError::text_error("doubao clone is not ready for translation")},
        // Gemini: the target is checked before the key.
        {"gemini yue", ProviderKind::Gemini, {}, {}, to("yue"), ProviderError::message_error("unsupported gemini target yue")},
        {"gemini cmn", ProviderKind::Gemini, all, {}, to("cmn-CN"), ProviderError::message_error("unsupported gemini target cmn-CN")},
        {"gemini zh", ProviderKind::Gemini, all, {}, to("zh"), ProviderError::message_error("unsupported gemini target zh")},
        {"gemini no key", ProviderKind::Gemini, {}, {}, to("en"), ProviderError::missing_api_key(ProviderKind::Gemini)},
        {"gemini override no key", ProviderKind::Gemini, {}, with([](auto& c) { c.endpoint_override = "ws://127.0.0.1:1/"; }), to("en"),
         ProviderError::missing_api_key(ProviderKind::Gemini)},
        // OpenAI: target, then model, then key.
        {"openai EN", ProviderKind::OpenAI, all, {}, to("EN"), ProviderError::message_error("unsupported openai target EN")},
        {"openai pt-BR", ProviderKind::OpenAI, {}, {}, to("pt-BR"), ProviderError::message_error("unsupported openai target pt-BR")},
        {"openai model", ProviderKind::OpenAI, {}, with([](auto& c) { c.endpoint_override = "wss://h/v1?model=gpt-live-1"; }), to("en"),
         ProviderError::message_error("not the translation model")},
        {"openai no key", ProviderKind::OpenAI, {}, {}, to("it"), ProviderError::missing_api_key(ProviderKind::OpenAI)},
        // Qwen
        {"qwen target yue", ProviderKind::Qwen, all, beijing, to("yue"), ProviderError::message_error("unsupported qwen target language for selected output mode")},
        {"qwen source", ProviderKind::Qwen, all, beijing, to("en", "tlh"), ProviderError::message_error("unsupported qwen input language")},
        {"qwen clone on relay", ProviderKind::Qwen, all, with([](auto& c) { c.qwen_saved_voice = clone(); c.managed_route = route(); }), to("en"),
         ProviderError::message_error("personal cloned voice cannot be used with the Vokari managed service")},
        {"qwen both clone modes", ProviderKind::Qwen, all, with([](auto& c) { c.qwen_saved_voice = clone(); c.qwen_realtime_clone = true; }), to("en"),
         ProviderError::message_error("qwen realtime and pre-created voice modes cannot be combined")},
        {"qwen voice", ProviderKind::Qwen, all, with([](auto& c) { c.qwen_voice = "tina"; }), to("en"), ProviderError::message_error("unsupported qwen voice")},
        {"qwen voice on relay", ProviderKind::Qwen, {}, with([](auto& c) { c.qwen_voice = "Bob"; c.managed_route = route(); }), to("en"),
         ProviderError::message_error("unsupported qwen voice")},
        {"qwen clone region", ProviderKind::Qwen, all, with([](auto& c) { c.qwen_saved_voice = clone(); c.qwen_region = std::nullopt; }), to("en"),
         ProviderError::message_error("qwen region is not selected")},
        {"qwen clone scope", ProviderKind::Qwen, all, with([](auto& c) { c.qwen_saved_voice = clone("vcAbc123", "", QwenRegion::Intl); }), to("en"),
         ProviderError::message_error("qwen cloned voice workspace or region does not match")},
        {"qwen clone id", ProviderKind::Qwen, all, with([](auto& c) { c.qwen_saved_voice = clone("Tina"); }), to("en"),
         ProviderError::message_error("invalid qwen cloned voice id")},
        {"qwen no key", ProviderKind::Qwen, {}, beijing, to("en", "yue"), ProviderError::missing_api_key(ProviderKind::Qwen)},
        {"qwen region", ProviderKind::Qwen, all, {}, to("en"), ProviderError::message_error("qwen region is not selected")},
        {"qwen workspace", ProviderKind::Qwen, ProviderKeys{{}, {}, {}, "qk", "ws-"}, beijing, to("en"),
         ProviderError::message_error("invalid qwen workspace id")},
        {"qwen workspace 64", ProviderKind::Qwen, ProviderKeys{{}, {}, {}, "qk", std::string(64, 'a')}, beijing, to("en"),
         ProviderError::message_error("invalid qwen workspace id")},
    };
    for (const auto& c : cases) {
        // A new provider for each row, so the check after the start sees the effect of that one
        // start only.
        auto p = build(c.kind, c.keys, c.config);
        EXPECT_EQ(start_error(*p, c.request), c.want) << c.name;
        // A failed start leaves a fresh handle without a writer.
        std::uint32_t rate = c.kind == ProviderKind::OpenAI ? 24000 : 16000;
        // Two bytes, one sample, are enough: the refusal comes from the missing writer and not
        // from the length of the packet. "Already closed" here would mean that a failed start had
        // used up the handle.
        EXPECT_EQ(p->try_send_audio(packet(2, rate)).error(), ProviderError::protocol("provider audio writer not started")) << c.name;
    }
}

TEST(ProviderStart, ReconnectClosesTheOldHandleAndReportsTheStartFailure) {
    // Neither a key nor an override is given, so the start inside reconnect fails without any
    // network.
    auto p = std::make_unique<GeminiProvider>(std::nullopt, std::nullopt);
    // Kept from before the call, so that the old handle can still be asked for its state after the
    // provider has moved on to another.
    auto before = p->session();
    boost::asio::io_context io;
    auto [events, rx] = make_event_channel();
    auto r = run_on(io, p->reconnect(to("en"), events));
    EXPECT_EQ(r.error(), ProviderError::missing_api_key(ProviderKind::Gemini));
    EXPECT_TRUE(before->is_closed());
    // The handle is replaced although the start failed, so whoever kept the old one holds a closed
    // session and has to fetch the new one from the provider.
    EXPECT_NE(p->session(), before);
}

TEST(QwenProbe, FirstVoicedPacketStampsOnce) {
    vokari::log::Capture capture;
    // The probe carries the state between the calls: the time from which the milliseconds count,
    // the session number printed in each line, and the stamp of the first voice.
    QwenLatencyProbe probe;
    probe.ready_at = std::chrono::steady_clock::now();
    probe.session_id = 9;
    // Builds 160 samples that swing between plus and minus the amplitude, so their mean square is
    // exactly the amplitude squared. Each sample is written low byte first.
    auto tone = [](std::int16_t amplitude) {
        std::vector<std::uint8_t> b;
        for (int i = 0; i < 160; ++i) {
            std::int16_t s = i % 2 ? amplitude : static_cast<std::int16_t>(-amplitude);
            b.push_back(static_cast<std::uint8_t>(s & 0xFF));
            b.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
        }
        return b;
    };
    // One byte holds no whole sample, so there is nothing to measure and the packet does not count
    // as voice.
    qwen::note_first_voice(probe, std::vector<std::uint8_t>{0x7F});  // less than one sample
    qwen::note_first_voice(probe, std::vector<std::uint8_t>(320, 0));  // silence
    qwen::note_first_voice(probe, tone(327));                          // mean square 106,929: below
    // Zero means that no voice has been heard yet.
    EXPECT_EQ(probe.first_voice_stamp.load(), 0u);
    qwen::note_first_voice(probe, tone(328));                          // 107,584: voice
    std::uint64_t stamp = probe.first_voice_stamp.load();
    EXPECT_NE(stamp, 0u);
    qwen::note_first_voice(probe, tone(20000));
    // A much louder packet does not move the stamp: the first voice counts, not the strongest.
    EXPECT_EQ(probe.first_voice_stamp.load(), stamp);
    auto lines = capture.texts(vokari::log::Stream::Err);
    ASSERT_EQ(lines.size(), 1u);
    // The stamp is the milliseconds plus one. Voice in the very first millisecond is stored as 1
    // and printed as 0, so it cannot be taken for the unset value.
    EXPECT_EQ(lines[0], "VOKARI_QWEN_LATENCY session=9 first_input_voice_ms=" + std::to_string(stamp - 1));

    // The reader's lines come only after the first voice, once each.
    qwen::note_latency_event(probe, R"({"type":"input_audio_buffer.speech_stopped"})", ServerMessage::Ignore{});
    // The same event again adds no line.
    qwen::note_latency_event(probe, R"({"type":"input_audio_buffer.speech_stopped"})", ServerMessage::Ignore{});
    // A speech event without any bytes is not the first audio. The next call, with two bytes, is,
    // and the one after it adds nothing.
    qwen::note_latency_event(probe, "{}", ServerMessage::Audio{});
    qwen::note_latency_event(probe, "{}", ServerMessage::Audio{{1, 2}});
    qwen::note_latency_event(probe, "{}", ServerMessage::Audio{{1, 2}});
    lines = capture.texts(vokari::log::Stream::Err);
    // One line for the voice, one for the end of speech and one for the first audio, out of ten
    // calls in all.
    ASSERT_EQ(lines.size(), 3u);
    // Only the start of the line is compared, since the elapsed time differs from run to run.
    EXPECT_TRUE(lines[1].starts_with("VOKARI_QWEN_LATENCY session=9 event=input_audio_buffer.speech_stopped since_ready_ms="));
    EXPECT_TRUE(lines[2].starts_with("VOKARI_QWEN_LATENCY session=9 input_to_first_audio_delta_ms="));
    // True because the end of speech was noted before the first audio arrived; the probe remembers
    // that between calls.
    EXPECT_TRUE(lines[2].ends_with(" speech_stopped_before_audio=true"));
}
