/*
 * Checks how a cable detection is turned into saved settings, published routes and a verified
 * state. Tests build a detection from fixture helpers, hand it to the store, apply, update, check
 * or preflight functions together with a Settings value, then read three places: the value itself,
 * the settings file in the test's own folder, and the published routes. Those routes outlive a
 * test, so the tests that look at them publish an empty set at their end. The remaining tests
 * compare exact texts and JSON and touch neither the file nor the routes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cables/audio_setup.hpp"
#include "cables/cable_check.hpp"
#include "cables/preflight.hpp"
#include "detections.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/cables/cable_fault.hpp"
#include "vokari/cables/routes.hpp"

namespace vokari::audio_setup {
namespace {

namespace fs = std::filesystem;
using cables::CableDetection;
using cables::CableState;
using Kind = CableState::Kind;

// Each test saves into a data folder of its own.
class AudioSetup : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps test processes running side by side out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("vokari-cable-setup-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that ended before TearDown may have left a folder under the same process
        // id; a stale settings file there would make saved() true from the start.
        fs::remove_all(dir);
        fs::create_directories(dir);
        ::setenv("APPDATA", dir.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }
    // SetUp leaves the folder empty, so a file here was written by the code under test. It shows
    // that a save took place, not what was in it.
    bool saved() const { return fs::exists(dir / "Vokari" / "settings.toml"); }
    fs::path dir;
};

using cable_fixtures::detection;
using cable_fixtures::ready_pair;

// With both cables gone the meeting bus cannot stay the source, but the four configured ids are
// kept. The changed source alone is enough to cause a save.
TEST_F(AudioSetup, NoCablesTurnTheMeetingBusBackToSystem) {
    Settings s;
    s.listen_source = ListenChoice::meeting_bus();
    s.windows_audio = {"a", "b", "c", "d"};
    ASSERT_TRUE(store_audio_routes(s, detection(Kind::NotInstalled, Kind::NotInstalled)).has_value());
    EXPECT_EQ(s.listen_source, ListenChoice::system());
    EXPECT_EQ(s.windows_audio, (WindowsAudioRoutes{"a", "b", "c", "d"}));
    EXPECT_TRUE(saved());
}

// Here the source is already "system" and no routes are set, so the same detection as above has
// nothing to change and must not create the file.
TEST_F(AudioSetup, UnchangedSettingsAreNotSaved) {
    Settings s;
    s.listen_source = ListenChoice::system();
    ASSERT_TRUE(store_audio_routes(s, detection(Kind::NotInstalled, Kind::NotInstalled)).has_value());
    EXPECT_FALSE(saved());
}

// Both flags start unset, which is what lets a ready Hi-Fi Cable move the source from "system" to
// the meeting bus. Once they are set the default is spent: a later detection leaves a "system"
// source alone, as the end of OnlyTheMeetingBusThatLeftComesBack shows.
TEST_F(AudioSetup, FirstDetectionFillsRoutesAndTakesTheHifiDefault) {
    Settings s;  // listen source "system", nothing configured
    ASSERT_TRUE(store_audio_routes(s, detection(Kind::Ready, Kind::Ready)).has_value());
    EXPECT_EQ(s.windows_audio, (WindowsAudioRoutes{"vb-out", "vb-in", "hf-out", "hf-in"}));
    EXPECT_TRUE(s.windows_audio_auto);
    EXPECT_EQ(s.listen_source, ListenChoice::meeting_bus());
    EXPECT_TRUE(s.windows_hifi_default_applied);
    EXPECT_TRUE(s.windows_meeting_speaker_default_applied);
    EXPECT_TRUE(saved());
}

TEST_F(AudioSetup, UserChoicesAreKept) {
    {
        // A speak pair the user chose is never replaced while automatic mode is off.
        Settings s;
        s.windows_audio = {"mine-out", "mine-in", "", ""};
        ASSERT_TRUE(store_audio_routes(s, detection(Kind::Ready, Kind::NotInstalled)).has_value());
        EXPECT_EQ(s.windows_audio.speak_render_id, "mine-out");
        // Seeing a ready cable does not switch automatic mode on when the speak pair was set by
        // hand; in the test above, with empty routes, it does.
        EXPECT_FALSE(s.windows_audio_auto);
    }
    {
        // Another listen cable and the source "system": the flags are set, pair and source stay.
        Settings s;
        // The fields run speak render, speak capture, listen render, listen capture, so only the
        // listen pair is configured here and it differs from the detected hf-out and hf-in.
        s.windows_audio = {"", "", "other-out", "other-in"};
        ASSERT_TRUE(store_audio_routes(s, detection(Kind::NotInstalled, Kind::Ready)).has_value());
        EXPECT_EQ(s.windows_audio.listen_capture_id, "other-in");
        EXPECT_EQ(s.listen_source, ListenChoice::system());
        EXPECT_TRUE(s.windows_hifi_default_applied);
    }
    {
        // A process as the source: only the flags.
        Settings s;
        s.listen_source = ListenChoice::app("/usr/bin/meeting");
        ASSERT_TRUE(store_audio_routes(s, detection(Kind::NotInstalled, Kind::Ready)).has_value());
        EXPECT_EQ(s.listen_source, ListenChoice::app("/usr/bin/meeting"));
        EXPECT_TRUE(s.windows_meeting_speaker_default_applied);
    }
}

// Settings and published routes may differ on purpose: the settings remember the chosen pair,
// while the published routes name only cables that are ready. With Hi-Fi not ready, the listen
// half is published as two empty ids.
TEST_F(AudioSetup, RegistryGetsNoListenPairWhileHifiIsNotReady) {
    Settings s;
    s.windows_audio = {"vb-out", "vb-in", "hf-out", "hf-in"};
    s.windows_audio_auto = true;
    CableDetection d = detection(Kind::Ready, Kind::NotReady);
    ASSERT_TRUE(apply_audio_routes(s, d).has_value());
    EXPECT_EQ(s.windows_audio.listen_render_id, "hf-out");  // kept in the settings
    auto published = cables::current_routes();
    ASSERT_TRUE(published.has_value());
    EXPECT_EQ(*published, (cables::CableRoutes{"vb-out", "vb-in", "", ""}));

    // The same settings are applied again with only the detection changed. The listen pair appears
    // without being configured anew because the first call left it in the settings.
    ASSERT_TRUE(apply_audio_routes(s, detection(Kind::Ready, Kind::Ready)).has_value());
    EXPECT_EQ(cables::current_routes()->listen_capture_id, "hf-in");
    // Clears the published routes so that a later test does not start with this pair.
    ASSERT_TRUE(cables::publish_routes({}).has_value());
}

// Two conditions must hold together: the stored fingerprint matches the detection, and the
// configured routes equal the detected ones. Each is broken on its own below.
TEST_F(AudioSetup, VerifiedNeedsFingerprintAndRoutes) {
    Settings s;
    CableDetection d = ready_pair();
    s.windows_audio = to_settings_routes(d.routes);
    s.windows_cables_verified = cables::cable_fingerprint(d);
    EXPECT_TRUE(cables_verified(s, d));
    s.windows_audio.listen_capture_id = "x";
    EXPECT_FALSE(cables_verified(s, d));
    // Puts the routes right again, so the next refusal can come only from the fingerprint.
    s.windows_audio = to_settings_routes(d.routes);
    // The sample rate of an endpoint is part of the fingerprint, so a rate changed after the line
    // test makes that test void even though the ids are the same.
    d.endpoints[0].rate = 44100;
    EXPECT_FALSE(cables_verified(s, d));
}

// The Hi-Fi Cable leaves and comes back: the meeting bus follows it, and its line test is gone.
TEST_F(AudioSetup, ACableThatLeavesTakesItsLineTestAndReturnsTheMeetingBus) {
    Settings s;
    CableDetection both = ready_pair();
    s.windows_audio = to_settings_routes(both.routes);
    s.windows_audio_auto = true;
    // With the one-time defaults already spent, the return of the meeting bus further down cannot
    // be mistaken for a first detection.
    s.windows_hifi_default_applied = s.windows_meeting_speaker_default_applied = true;
    s.listen_source = ListenChoice::meeting_bus();
    s.windows_cables_verified = cables::cable_fingerprint(both);
    // The result tells whether the settings changed. This call sets the baseline: the matching
    // pair is present, so nothing moves.
    EXPECT_FALSE(update_audio_routes(s, both));

    EXPECT_TRUE(update_audio_routes(s, detection(Kind::Ready, Kind::NotInstalled)));
    EXPECT_EQ(s.listen_source, ListenChoice::system());
    EXPECT_EQ(s.windows_cables_verified, "");
    EXPECT_TRUE(update_audio_routes(s, both));
    EXPECT_EQ(s.listen_source, ListenChoice::meeting_bus());
    // The source comes back but the verification does not. The fingerprint was erased when the
    // cable left, so even an identical pair needs a new line test.
    EXPECT_FALSE(cables_verified(s, both));
    // Once back, it is the plain choice again.
    EXPECT_FALSE(update_audio_routes(s, both));
    EXPECT_EQ(s.listen_source, ListenChoice::meeting_bus());
}

// The bus returns only if a loss took it away, the user chose nothing else since, and the same
// endpoints are ready again. Each row but the first breaks one of these.
TEST_F(AudioSetup, OnlyTheMeetingBusThatLeftComesBack) {
    const CableDetection both = ready_pair();
    struct Case {
        const char* what;
        std::string source_meanwhile;  // what the user chose while the cable was away ("" none)
        CableDetection back;
        std::string source_after;
    };
    // Both cables are ready in this copy; only the listen capture id differs. The match therefore
    // goes by endpoint id, not by the state or name of the cable.
    CableDetection other_pair = both;
    other_pair.routes.listen_capture_id = "another-in";
    const Case cases[] = {
        {"nothing chosen meanwhile", "", both, "meeting-bus"},
        {"a process chosen meanwhile", "app:/usr/bin/meeting", both, "app:/usr/bin/meeting"},
        {"another cable under the same name", "", other_pair, "system"},
        {"still away", "", detection(Kind::Ready, Kind::NotReady), "system"},
    };
    // Each row starts from fresh settings on the meeting bus, loses the Hi-Fi Cable, applies the
    // user's choice if there is one, then sees the second detection.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s;
        s.windows_audio = to_settings_routes(both.routes);
        s.windows_audio_auto = true;
        s.windows_hifi_default_applied = s.windows_meeting_speaker_default_applied = true;
        s.listen_source = ListenChoice::meeting_bus();
        (void)update_audio_routes(s, detection(Kind::Ready, Kind::NotInstalled));
        if (!c.source_meanwhile.empty()) s.listen_source = ListenChoice::from_key(c.source_meanwhile);
        (void)update_audio_routes(s, c.back);
        EXPECT_EQ(s.listen_source.key(), c.source_after);
    }
    // Never set by the user: "system" stays "system" when a cable appears.
    Settings s;
    // The source is left at its default and no loss comes first. The cable is as ready as in the
    // first row, yet the source stays, so readiness alone does not bring the bus in.
    s.windows_audio = to_settings_routes(both.routes);
    s.windows_hifi_default_applied = s.windows_meeting_speaker_default_applied = true;
    (void)update_audio_routes(s, both);
    EXPECT_EQ(s.listen_source, ListenChoice::system());
}

// Drives the check with fake steps in the order detect, tones, detect again. The lambdas capture
// by reference, so each block sets up its case by refilling results and resetting the index. The
// settings are shared by all blocks, and the failing ones must not save them.
TEST_F(AudioSetup, CableCheck) {
    int detections = 0, tones = 0;
    std::vector<CableDetection> results;
    CableCheckSteps steps;
    // at() throws once the list is used up, so a check that detects more often than a block
    // planned fails the test instead of reading past the end.
    steps.detect = [&]() -> Result<CableDetection, Error> { return results.at(detections++); };
    steps.verify_isolation = [&](const cables::CableRoutes&) -> Result<void, Error> {
        ++tones;
        return {};
    };
    auto settings = make_shared_settings(Settings{});
    {
        CableDetection not_ready = ready_pair();
        not_ready.hifi = CableState::attention("rates differ");
        // One result is enough: the check must stop at the first detection, before any tone.
        results = {not_ready};
        auto r = run_cable_check(settings, steps);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message, "Both cables must be ready; check driver status and sample rates");
        EXPECT_EQ(cables::cable_fault_of(r.error()), cables::CableFault::CablesNotReady);
        EXPECT_EQ(tones, 0);
    }
    {
        detections = 0;
        // The second detection reports 44100, so its fingerprint no longer matches the first. The
        // tones themselves succeed, which leaves the changed rate as the only cause of the
        // refusal.
        results = {ready_pair(), ready_pair(44100)};
        auto r = run_cable_check(settings, steps);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message, "Audio devices changed during the test; detect again");
        EXPECT_EQ(cables::cable_fault_of(r.error()), cables::CableFault::DevicesChanged);
        EXPECT_FALSE(saved());
    }
    {
        // A cable gone between the detection and the tones is a change of the devices; its
        // endpoint id stays out of the text.
        detections = 0;
        // Both detections agree here, so the fault can come only from the failing tone step.
        results = {ready_pair(), ready_pair()};
        steps.verify_isolation = [](const cables::CableRoutes&) -> Result<void, Error> {
            return Err(Error(ErrorCode::DeviceMissing, "configured Output endpoint vb-out is unavailable").about("vb-out"));
        };
        auto r = run_cable_check(settings, steps);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message, "Audio devices changed during the test; detect again");
        EXPECT_EQ(cables::cable_fault_of(r.error()), cables::CableFault::DevicesChanged);
        EXPECT_FALSE(saved());
        // Puts the succeeding step back for the last block, which needs the whole check to pass.
        steps.verify_isolation = [&](const cables::CableRoutes&) -> Result<void, Error> {
            ++tones;
            return {};
        };
    }
    {
        detections = 0;
        results = {ready_pair(), ready_pair()};
        ASSERT_TRUE(run_cable_check(settings, steps).has_value());
        // The lock is held to the end of the block, so the values compared below cannot change
        // between the checks.
        auto guard = settings->lock();
        EXPECT_EQ(guard->windows_cables_verified, cables::cable_fingerprint(ready_pair()));
        EXPECT_TRUE(guard->windows_audio_auto);
        EXPECT_TRUE(cables_verified(*guard, ready_pair()));
        // Reads the file back from the test's folder: the fingerprint must reach the disk as well
        // as the shared settings.
        EXPECT_EQ(settings::load_settings().windows_cables_verified, guard->windows_cables_verified);
        EXPECT_EQ(cables::current_routes()->listen_capture_id, "hf-in");
        ASSERT_TRUE(cables::publish_routes({}).has_value());
    }
}

// Compares the whole string, so a space, a changed order or a dropped empty field fails. The quote
// inside the first id must be escaped, while the Chinese microphone label passes through as it is.
TEST(AudioPreferences, CompactJsonInOrder) {
    Settings s;
    s.windows_audio = {"a\"b", "c", "", "d"};
    s.listen_source = ListenChoice::meeting_bus();
    s.mic_source = MicChoice::label("麦克风");
    s.translation_node = NodePreference::Singapore;
    EXPECT_EQ(describe_audio_preferences(s),
              R"([{"speak_render_id":"a\"b","speak_capture_id":"c","listen_render_id":"","listen_capture_id":"d"},)"
              R"("meeting-bus","device:麦克风","default","doubao","managed","singapore"])");
}

// The first argument picks the language, true for English. The detail appends the state's message,
// which stays in its own language, while the label is a short word without it.
TEST(CableTexts, DetailsAndLabels) {
    const auto attention = CableState::attention("Ambiguous cable endpoints; check Device Manager");
    EXPECT_EQ(cable_state_detail(false, attention), "需要检查：Ambiguous cable endpoints; check Device Manager");
    EXPECT_EQ(cable_state_detail(true, attention), "Needs attention: Ambiguous cable endpoints; check Device Manager");
    EXPECT_EQ(cable_state_label(false, attention), "异常");
    EXPECT_EQ(cable_state_label(true, CableState::of(Kind::RestartRequired)), "Restart required");
    EXPECT_EQ(cable_state_detail(false, CableState::of(Kind::Ready)), "已安装 · 端点就绪");
}

// A cable that needs attention: Windows keeps the detection's own text; the sound server's
// devices get its words, in the interface language.
TEST(CableTexts, FaultsInTheWordsOfTheSystemTheyLiveOn) {
    using Fault = CableState::Fault;
    CableState differ = CableState::attention(
        "Hi-Fi Cable sample rates differ (44100 / 48000 Hz); set both ends to stereo 48 kHz in mmsys.cpl",
        Fault::SampleRatesDiffer);
    // The sound server's text for this fault names both rates, so the state carries them as
    // numbers too: 44100 for the render end and 48000 for the capture end.
    differ.render_rate = 44100;
    differ.capture_rate = 48000;
    // One row for each fault under test, with the sound server's wording in both languages. The
    // last row carries no fault kind, so its message is expected back unchanged everywhere.
    const struct {
        CableState state;
        const char* server_zh;
        const char* server_en;
    } cases[] = {
        {CableState::attention("Duplicate driver devices; check Device Manager", Fault::DuplicateDevices),
         "声音服务中加载了多个同样的虚拟设备；请卸载多余的模块（pactl list modules）",
         "More than one such device is loaded in the sound server; unload the extra modules (pactl list modules)"},
        {CableState::attention("Driver is not started; check Device Manager and restart Windows", Fault::NotStarted),
         "此虚拟设备在声音服务中没有运行；请重启声音服务（或注销后重新登录）",
         "The device is not running in the sound server; restart the sound server (or sign out and in again)"},
        {CableState::attention("Ambiguous cable endpoints; check Device Manager", Fault::AmbiguousEndpoints),
         "声音服务中有多个匹配的端点；请移除多余的端点（pactl list sinks）",
         "Several matching endpoints in the sound server; remove the extra ones (pactl list sinks)"},
        {differ, "Hi-Fi Cable 两端采样率不同（44100 / 48000 Hz）；请在声音服务中把两端都设为立体声 48 kHz",
         "Hi-Fi Cable sample rates differ (44100 / 48000 Hz); set both ends to stereo 48 kHz in the sound server"},
        {CableState::attention("something else"), "something else", "something else"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state.message);
        for (bool english : {false, true}) {
            // With the last argument false the detection's message is returned as it stands,
            // whichever language is asked for.
            EXPECT_EQ(cable_fault_text(english, c.state, false), c.state.message);
            const std::string server = cable_fault_text(english, c.state, true);
            EXPECT_EQ(server, english ? c.server_en : c.server_zh);
            // Guards the wording itself: advice for the sound server must not send the reader to
            // tools or terms of Windows. The search is case-sensitive.
            for (const char* windows_only : {"Windows", "Device Manager", "mmsys", "driver", "驱动", "设备管理器"}) {
                EXPECT_EQ(server.find(windows_only), std::string::npos) << windows_only;
            }
        }
        // The detail is the language's prefix followed by the same fault text, so the two
        // functions must agree on the wording.
        EXPECT_EQ(cable_state_detail(true, c.state, true), std::string("Needs attention: ") + c.server_en);
        EXPECT_EQ(cable_state_detail(false, c.state, true), std::string("需要检查：") + c.server_zh);
    }
}

}  // namespace
}  // namespace vokari::audio_setup

namespace vokari::audio_setup {
namespace {

TEST_F(AudioSetup, PreflightResultIsKeptOnlyWhileTheSelectionStands) {
    CableDetection d = detection(Kind::Ready, Kind::Ready);
    Settings s;
    s.listen_source = ListenChoice::meeting_bus();
    s.windows_audio = {"vb-out", "vb-in", "hf-out", "hf-in"};
    s.windows_cables_verified = "old";
    // A copy taken before anything changes; settling compares the settings of that later moment
    // against it.
    const WindowsAudioRoutes at_click = s.windows_audio;

    // Two separate reasons to refuse. In the first pass the settings still match but the window
    // reports a change; in the second the window is unchanged but the source has meanwhile become
    // "system".
    for (bool window_unchanged : {false, true}) {
        SCOPED_TRACE(window_unchanged);
        const auto refused = settle_audio_preflight(s, at_click, window_unchanged, d);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, ErrorCode::AudioSelectionChanged);
        EXPECT_EQ(refused.error().message, "Audio or account selection changed; start again");
        s.listen_source = ListenChoice::system();
    }
    // A refusal must leave no trace: the old fingerprint stays and no file is written.
    EXPECT_EQ(s.windows_cables_verified, "old");
    EXPECT_FALSE(saved());

    // Restores the source that the loop moved away, so that the selection stands again.
    s.listen_source = ListenChoice::meeting_bus();
    ASSERT_TRUE(settle_audio_preflight(s, at_click, true, d).has_value());
    // "old" is not the fingerprint of this detection, so a successful settle drops it, saves, and
    // publishes the routes.
    EXPECT_EQ(s.windows_cables_verified, "");
    EXPECT_TRUE(saved());
    EXPECT_EQ(cables::current_routes()->listen_render_id, "hf-out");
    ASSERT_TRUE(cables::publish_routes({}).has_value());
}

// The speak pair matches the detection but the listen pair does not: other-out and other-in were
// selected, hf-out and hf-in are found. The preflight must refuse instead of going on with
// whichever Hi-Fi Cable is present.
TEST(AudioPreflight, ChangedCableIsRefused) {
    cables::HifiFormatSteps steps;
    steps.detect = [] {
        CableDetection d = detection(Kind::Ready, Kind::Ready);
        return Result<CableDetection, Error>(d);
    };
    auto r = run_audio_preflight(WindowsAudioRoutes{"vb-out", "vb-in", "other-out", "other-in"}, steps);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().code, ErrorCode::HifiFormatFailed);
    EXPECT_EQ(r.error().message, "Selected Hi-Fi Cable changed; detect the intended endpoints again");
}

}  // namespace
}  // namespace vokari::audio_setup
