// Venue runs on the test sound server against the fake Qwen service: one capture, two outputs in
// two languages, each language heard on its own speaker; a failing service; the finish at exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>

#include "../engine/fakes.hpp"
#include "sink_recording.hpp"
#include "venue/venue_options.hpp"
#include "venue_support.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/engine/services.hpp"
#include "vokari/engine/session_error.hpp"
#include "vokari/peers/node_relay.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/peers/tone_meter.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::venue {
namespace {

using test::VenueParts;
using Event = engine::RecordingClientEvents::Event;
using engine::ClientEventKind;
using engine::ClientEventPhase;
using engine::ClientEventReason;

// What the service hears of a venue: it speaks once its first output opens.
const Event kSpeaking{ClientEventKind::TranslationReady, ClientEventPhase::Runtime, std::nullopt, ErrorCode::None,
                      engine::kSpeak};

constexpr double kEnglishHz = 500;
constexpr double kJapaneseHz = 750;

class VenueRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "PULSE_SERVER is not set";
        providers::runtime::ensure_tls_provider();
    }

    // A Qwen venue from the test microphone to headset_a in English and headset_b in Japanese.
    static VenueSettings two_languages() {
        VenueSettings v = test::two_language_venue("qwen");
        v.qwen_voice = "Tina";
        v.qwen_realtime_clone = false;
        return v;
    }

    using ReportingAccount = test::ReportingAccount;

    // What each caption did to the run's rows, as the window hears it, in order.
    struct Heard {
        std::mutex mutex;
        std::vector<std::pair<engine::chat::RowChanges, std::uint64_t>> changes;
    };

    std::shared_ptr<VenueRunner> runner(VenueParts& parts, const peers::QwenPeer& peer,
                                                std::shared_ptr<engine::AccountServices> account = nullptr,
                                                std::shared_ptr<Heard> heard = nullptr) {
        parts.set_venue(two_languages());
        auto deps = parts.deps();
        if (heard) {
            deps.captions = [heard](engine::chat::RowChanges changes, std::uint64_t run) {
                std::lock_guard lock(heard->mutex);
                heard->changes.emplace_back(std::move(changes), run);
            };
        }
        test::on_fake_qwen(deps, peer.url(), "venue-test-key");
        if (account) deps.account = std::move(account);
        auto created = VenueRunner::create(std::move(deps));
        EXPECT_TRUE(created);
        auto c = std::move(created).value();
        EXPECT_TRUE(test::wait_until([&] { return c->catalog_serial() >= 1; }));
        return c;
    }
};

TEST_F(VenueRun, TwoOutputsInTwoLanguagesEachOnItsOwnSpeaker) {
    peers::QwenPeer::Script script;
    script.tone_ms = 600;
    script.tone_hz_by_language = {{"en", kEnglishHz}, {"ja", kJapaneseHz}};
    script.answer_in_session_languages = true;
    peers::QwenPeer peer(script);
    VenueParts parts;
    auto heard = std::make_shared<Heard>();
    auto c = runner(parts, peer, nullptr, heard);

    test::TwoSpeakers speakers;
    auto& speaker_a = speakers.a;
    auto& speaker_b = speakers.b;

    ASSERT_FALSE(c->start(false));
    EXPECT_TRUE(is_live(c->snapshot().state));
    ASSERT_TRUE(test::wait_until([&] { return c->snapshot().state == VenueState::Live; }))
        << error_line_text(c->snapshot());
    ASSERT_TRUE(test::wait_until([&] {
        return speaker_a.tone(kEnglishHz).share > 0.5 && speaker_b.tone(kJapaneseHz).share > 0.5;
    })) << "a: " << speaker_a.tone(kEnglishHz).share << " b: " << speaker_b.tone(kJapaneseHz).share;
    EXPECT_LT(speaker_a.tone(kJapaneseHz).share, 0.1) << "the Japanese speech stays off the English speaker";
    EXPECT_LT(speaker_b.tone(kEnglishHz).share, 0.1) << "and the English off the Japanese one";

    // Each output's session asks for its own language, and its captions are that session's.
    std::vector<std::string> asked;
    for (const auto& v : peer.session_voices()) asked.push_back(v.language);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"en", "ja"}));
    const auto s = c->snapshot();
    ASSERT_EQ(s.outputs.size(), 2u);
    for (const auto& o : s.outputs) {
        EXPECT_TRUE(o.live) << o.target_language;
        EXPECT_EQ(o.last_translation, o.target_language == "ja" ? "[ja] Hello" : "Hello") << o.target_language;
    }
    ASSERT_TRUE(s.record_id);

    // Leaving the program stops the run and closes its record with the captions in it.
    ASSERT_TRUE(c->finish_on_exit());
    EXPECT_EQ(c->snapshot().state, VenueState::Stopped);
    auto history = archive::lock_history(*parts.history);
    EXPECT_FALSE(history->open_session_id);
    const auto* record = history->find(*s.record_id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->mode, api::SessionMode::Venue);
    std::size_t translated = 0;
    for (const auto& caption : record->captions) translated += caption.translation.ends_with("Hello") ? 1 : 0;
    EXPECT_EQ(translated, 2u) << "one caption per output";
    EXPECT_TRUE(std::filesystem::exists(parts.folder.path / "sessions" / (*s.record_id + ".json")));

    // The window heard the run start with no rows, then one changed row per caption; played in
    // order they make the record's rows, row for row, each with its output's language.
    std::lock_guard lock(heard->mutex);
    ASSERT_FALSE(heard->changes.empty());
    EXPECT_TRUE(heard->changes.front().first.rows.empty());
    EXPECT_EQ(heard->changes.front().first.row_count, 0u);
    std::vector<engine::chat::ChatRow> rows;
    std::size_t captions = 0;
    for (const auto& o : s.outputs) captions += o.captions;
    EXPECT_EQ(heard->changes.size(), captions + 1) << "one change per caption";
    for (const auto& [changes, run] : heard->changes) {
        EXPECT_EQ(run, s.run);
        if (&changes == &heard->changes.front().first) continue;
        ASSERT_EQ(changes.rows.size(), 1u);
        const auto& change = changes.rows[0];
        EXPECT_EQ(change.added, change.row == rows.size());
        if (change.added) rows.push_back(change.value);
        ASSERT_LT(change.row, rows.size());
        rows[change.row] = change.value;
        EXPECT_EQ(changes.row_count, rows.size());
    }
    ASSERT_EQ(rows.size(), record->captions.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].original, record->captions[i].original);
        EXPECT_EQ(rows[i].translation, record->captions[i].translation);
        EXPECT_EQ(rows[i].language, rows[i].translation.starts_with("[ja]") ? "ja" : "en") << rows[i].translation;
    }
}

// Two outputs into one language hear and say the same speech: both play, and each caption is
// one row of the list and of the record, not two.
TEST_F(VenueRun, TwoOutputsInOneLanguageShowEachCaptionOnce) {
    peers::QwenPeer::Script script;
    script.answer_in_session_languages = true;
    peers::QwenPeer peer(script);
    VenueParts parts;
    auto heard = std::make_shared<Heard>();
    auto c = runner(parts, peer, nullptr, heard);
    VenueSettings v = two_languages();
    v.additional_outputs = {{"uid:headset_b", "en"}};
    parts.set_venue(v);
    test::TwoSpeakers speakers;

    ASSERT_FALSE(c->start(false));
    ASSERT_TRUE(test::wait_until([&] {
        const auto s = c->snapshot();
        return s.outputs.size() == 2 && s.outputs[0].last_translation == "Hello" && s.outputs[1].last_translation == "Hello";
    })) << error_line_text(c->snapshot());
    const auto s = c->snapshot();
    ASSERT_TRUE(c->finish_on_exit());
    auto history = archive::lock_history(*parts.history);
    const auto* record = history->find(*s.record_id);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->captions.size(), 1u) << "one row for the one speech";
    EXPECT_EQ(record->captions[0].translation, "Hello");
    EXPECT_EQ(record->captions[0].target_language, "en");
    EXPECT_EQ(record->target_code, "en / en");
    std::lock_guard lock(heard->mutex);
    for (const auto& [changes, run] : heard->changes) {
        for (const auto& change : changes.rows) EXPECT_EQ(change.row, 0u) << "no second row: " << change.value.translation;
    }
}

TEST_F(VenueRun, RunsEndInTheirStates) {
    struct Case {
        std::string name;
        std::optional<std::string> setup_error;  // the service refuses every session
        std::string speaker;                     // the main output's speaker
        VenueState after;
        bool error_shown;
        ErrorCode failure;  // the code the window tells the failure by
        // What the service hears of the run: outputs it lost, a failed start of no direction, or
        // of a stopped run only that it spoke.
        std::vector<Event> reported;
        // A run that never spoke leaves no session file: no history row would list it.
        bool record_kept;
    };
    const std::vector<Case> cases = {
        {"the service refuses", R"({"type":"error","error":{"message":"quota exhausted"}})", "uid:headset_a",
         VenueState::Failed, true, ErrorCode::ProviderRefused,
         {{ClientEventKind::TranslationFailed, ClientEventPhase::Runtime, ClientEventReason::Provider,
           ErrorCode::VenueOutputUnavailable, std::nullopt}},
         false},
        {"a speaker is missing", std::nullopt, "uid:no_such_speaker", VenueState::Failed, true,
         ErrorCode::VenueSpeakerUnavailable,
         {{ClientEventKind::StartFailed, ClientEventPhase::Admission, ClientEventReason::Device,
           ErrorCode::VenueSpeakerUnavailable, std::nullopt}},
         false},
        {"the user stops", std::nullopt, "uid:headset_a", VenueState::Stopped, false, ErrorCode::None, {kSpeaking},
         true},
    };
    for (const auto& k : cases) {
        peers::QwenPeer::Script script;
        script.setup_error = k.setup_error;
        peers::QwenPeer peer(script);
        VenueParts parts;
        auto account = std::make_shared<ReportingAccount>();
        auto c = runner(parts, peer, account);
        auto v = parts.venue();
        v.output = k.speaker;
        parts.set_venue(v);
        ASSERT_FALSE(c->start(false)) << k.name;
        if (k.after == VenueState::Stopped) {
            ASSERT_TRUE(test::wait_until([&] { return c->snapshot().state == VenueState::Live; })) << k.name;
            c->stop();
        }
        ASSERT_TRUE(test::wait_until([&] { return !is_live(c->snapshot().state); })) << k.name;
        const auto s = c->snapshot();
        EXPECT_EQ(s.state, k.after) << k.name;
        EXPECT_EQ(!error_line_text(s).empty(), k.error_shown) << k.name << ": " << error_line_text(s);
        EXPECT_EQ(s.failure.code, k.failure) << k.name << ": " << s.failure;
        EXPECT_FALSE(archive::lock_history(*parts.history)->open_session_id) << k.name << ": the record is closed";
        const auto files = [&] {
            const auto dir = parts.folder.path / "sessions";
            if (!std::filesystem::exists(dir)) return std::ptrdiff_t{0};
            return std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{});
        };
        EXPECT_EQ(files(), k.record_kept ? 1 : 0) << k.name;
        EXPECT_EQ(archive::lock_history(*parts.history)->sessions.size(), k.record_kept ? 1u : 0u) << k.name;
        ASSERT_TRUE(account->events) << k.name;
        EXPECT_EQ(account->events->events(), k.reported) << k.name;
        // A venue that is not running takes a new run.
        if (k.after == VenueState::Stopped) {
            ASSERT_FALSE(c->start(false)) << k.name;
            ASSERT_TRUE(test::wait_until([&] { return c->snapshot().state == VenueState::Live; })) << k.name;
            EXPECT_EQ(c->snapshot().run, s.run + 1);
        }
        ASSERT_TRUE(c->finish_on_exit()) << k.name;
    }
}

// Outputs that go away while the venue speaks: a service that hangs up on every output is heard as
// the speaking side's disconnect, an output lost to an error as an output the venue no longer has;
// each is told once however many outputs it takes.
TEST_F(VenueRun, OutputsLostWhileSpeakingAreReportedByHowTheyWent) {
    struct Case {
        std::string name;
        providers::ProviderEvent::Value last_word;  // what each output's service says last
        std::vector<Event> reported;
    };
    const std::vector<Case> cases = {
        {"every service hangs up", providers::ProviderEvent::Closed{},
         {kSpeaking, {ClientEventKind::UnexpectedDisconnect, ClientEventPhase::Runtime, ClientEventReason::PeerClosed,
                      ErrorCode::None, engine::kSpeak}}},
        {"every service fails", providers::ProviderEvent::Error{"quota exhausted"},
         {kSpeaking, {ClientEventKind::TranslationFailed, ClientEventPhase::Runtime, ClientEventReason::Provider,
                      ErrorCode::VenueOutputUnavailable, std::nullopt}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        VenueParts parts;
        parts.set_venue(two_languages());
        auto deps = parts.deps();
        providers::ProviderKeys keys;
        keys.dashscope_api_key = "venue-test-key";
        deps.keys->set(keys);
        auto services = std::make_shared<std::vector<std::shared_ptr<engine::test::FakeProviderState>>>();
        auto services_mutex = std::make_shared<std::mutex>();
        deps.factory = [services, services_mutex](engine::ProviderKind, const providers::ProviderKeys&,
                                                  const providers::ProviderSessionConfig&)
            -> providers::ProviderResult<std::unique_ptr<providers::TranslationProvider>> {
            auto state = std::make_shared<engine::test::FakeProviderState>();
            std::lock_guard lock(*services_mutex);
            services->push_back(state);
            return std::unique_ptr<providers::TranslationProvider>(std::make_unique<engine::test::FakeProvider>(state));
        };
        auto account = std::make_shared<ReportingAccount>();
        deps.account = account;
        auto c = test::ready_runner(std::move(deps));
        ASSERT_TRUE(c);

        ASSERT_FALSE(c->start(false));
        ASSERT_TRUE(test::wait_until([&] {
            const auto s = c->snapshot();
            return s.outputs.size() == 2 && s.outputs[0].live && s.outputs[1].live;
        })) << error_line_text(c->snapshot());
        {
            std::lock_guard lock(*services_mutex);
            ASSERT_EQ(services->size(), 2u) << "one session per output";
            for (const auto& service : *services) {
                ASSERT_TRUE(service->sender());
                ASSERT_EQ(service->sender()->try_send(providers::ProviderEvent{k.last_word}), providers::TrySend::Sent);
            }
        }
        ASSERT_TRUE(test::wait_until([&] { return c->snapshot().state == VenueState::Failed; }));
        EXPECT_FALSE(error_line_text(c->snapshot()).empty());
        ASSERT_TRUE(account->events);
        EXPECT_EQ(account->events->events(), k.reported);
        ASSERT_TRUE(c->finish_on_exit());
    }
}

// On the product's service the venue holds no key of its own: each output's session goes through
// the node's relay, and each language still reaches only its own speaker.
TEST_F(VenueRun, OnTheManagedServiceEveryOutputGoesThroughTheRelay) {
    peers::QwenPeer::Script script;
    script.tone_ms = 600;
    script.tone_hz_by_language = {{"en", kEnglishHz}, {"ja", kJapaneseHz}};
    peers::QwenPeer peer(script);
    peers::NodeRelay node;
    node.route("qwen", peer.url());

    VenueParts parts;
    parts.set_venue(two_languages());
    auto deps = parts.deps();
    deps.personal_mode->set(false);
    deps.account = std::make_shared<engine::LocalAccount>(node.origin());
    auto c = test::ready_runner(std::move(deps));
    ASSERT_TRUE(c);
    test::TwoSpeakers speakers;
    auto& speaker_a = speakers.a;
    auto& speaker_b = speakers.b;

    ASSERT_FALSE(c->start(false));
    ASSERT_TRUE(test::wait_until([&] { return c->snapshot().state == VenueState::Live; }))
        << error_line_text(c->snapshot());
    ASSERT_TRUE(test::wait_until([&] {
        return speaker_a.tone(kEnglishHz).share > 0.5 && speaker_b.tone(kJapaneseHz).share > 0.5;
    })) << "a: " << speaker_a.tone(kEnglishHz).share << " b: " << speaker_b.tone(kJapaneseHz).share;
    EXPECT_LT(speaker_a.tone(kJapaneseHz).share, 0.1);
    EXPECT_LT(speaker_b.tone(kEnglishHz).share, 0.1);
    EXPECT_EQ(node.relayed("qwen"), 2u) << "one relayed session per output";
    ASSERT_TRUE(c->finish_on_exit());
    EXPECT_EQ(c->snapshot().state, VenueState::Stopped);
}

// The voice chosen in the venue's voice list is the one every output's session asks the service
// for: a built-in voice by its name, a saved voice by its id, the real-time clone by its switch.
TEST_F(VenueRun, EveryOutputSpeaksWithTheChosenVoice) {
    const SavedQwenVoice team{"Team voice", providers::QwenClonedVoice{"vcTeam0001", "qwen3.8-livetranslate-flash-realtime",
                                                                        {providers::QwenRegion::Beijing, ""}, std::nullopt}};
    struct Case {
        std::string chosen;  // the code of the row picked in the voice list
        std::string voice;   // what each session then asks for
        bool realtime_clone;
    };
    const std::vector<Case> cases = {
        {"Cindy", "Cindy", false},
        {"vcTeam0001", "vcTeam0001", false},
        {"@realtime", "default", true},  // the real-time clone
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.chosen);
        peers::QwenPeer peer;
        VenueParts parts;
        parts.settings->lock()->qwen_clones = {team};
        auto c = runner(parts, peer);
        // Picked as the window's list picks it.
        VenueSettings v = parts.venue();
        const auto options = voice_options(*parts.settings->lock(), v, true);
        const int row = option_row(options, k.chosen);
        ASSERT_GE(row, 0) << "the list offers it";
        ASSERT_TRUE(apply_option(VenueField::Voice, options[static_cast<std::size_t>(row)], v));
        parts.set_venue(v);

        ASSERT_FALSE(c->start(false));
        ASSERT_TRUE(test::wait_until([&] { return c->snapshot().state == VenueState::Live; }))
            << error_line_text(c->snapshot());
        ASSERT_TRUE(test::wait_until([&] {
            const auto s = c->snapshot();
            return s.outputs.size() == 2 && s.outputs[0].live && s.outputs[1].live;
        }));
        const auto asked = peer.session_voices();
        ASSERT_EQ(asked.size(), 2u) << "one session per output";
        for (const auto& a : asked) {
            EXPECT_EQ(a.voice, k.voice);
            EXPECT_EQ(a.realtime_clone, k.realtime_clone);
        }
        ASSERT_TRUE(c->finish_on_exit());
    }
}

}  // namespace
}  // namespace vokari::venue
