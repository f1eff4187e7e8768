// Microphone, output, volume, direction and listen-source handlers, and the device refresh.
#include "handler_fixture.hpp"

#include "setup/cable_actions.hpp"
#include "vokari/cables/cable_fault.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/wizard_controller.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>


#include <QQuickWindow>
#include <QTest>
#include <functional>

namespace {

using namespace handler_test;
using actions::DeviceChoice;
using actions::ListenSource;
using actions::OutputOption;

// The tests pick rows by number. Microphones: 0 off, 1 USB Mic, 2 the missing Old Mic. Outputs: 0
// the system default, 1 Headphones. Sources: 0 off, 1 the meeting bus, 2 system audio, 3 the Zoom
// process, 4 the Teams app. The three pickers start at row 0, with both output routes ready; a
// test that needs something else changes it first.
class Devices : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        auto& a = *ctx->audio;
        a.microphones = {DeviceChoice::off(), DeviceChoice::device("mic-1", "USB Mic"),
                         DeviceChoice::missing_by_label("Old Mic")};
        a.speak_input_index = 0;
        a.outputs = {OutputOption::system_default("Speakers"), OutputOption::device("uid:hp", "Headphones")};
        a.voice_output_index = 0;
        a.listen_sources = {ListenSource::off(), ListenSource::meeting_bus(), ListenSource::system(),
                            ListenSource::process(7, "zoom.exe", "Zoom", 42), ListenSource::app("Teams")};
        a.listen_source_index = 0;
        a.virtual_mic_ready = true;
        a.voice_output_ready = true;
        actions::register_device_handlers(w(), ctx);
    }
};

TEST_F(Devices, MicrophoneChoiceWhileIdleReleasesAndWhileRunningOpensTheDevice) {
    emit w().devices_controller().speak_input_requested(1);
    // While idle the worker is told to hold no microphone, yet the choice counts as ready because
    // the device is in the list.
    EXPECT_EQ(workers.microphone, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_TRUE(ctx->audio->speak_input_ready);
    EXPECT_TRUE(w().state_holder("routes_ready")->property("routes_ready").toBool());
    EXPECT_EQ(ctx->audio->speak_input_index, 1) << "the pickers' row of the USB Mic";
    ASSERT_EQ(workers.saves.size(), 1u);
    EXPECT_EQ(workers.saves[0].mic_source.key(), "uid:mic-1");

    // The same choice again does nothing at all.
    emit w().devices_controller().speak_input_requested(1);
    EXPECT_EQ(workers.microphone.size(), 1u);
    EXPECT_EQ(workers.saves.size(), 1u);

    // A missing device can be chosen: the row moves to 2, but the direction is not ready.
    emit w().devices_controller().speak_input_requested(2);
    EXPECT_FALSE(ctx->audio->speak_input_ready);
    EXPECT_EQ(ctx->audio->speak_input_index, 2) << "the pickers' row of the missing Old Mic";

    w().set_session_active(true);
    emit w().devices_controller().speak_input_requested(1);
    EXPECT_EQ(workers.microphone.back(), std::optional<std::string>("uid:mic-1"));
    EXPECT_FALSE(ctx->audio->speak_input_ready) << "the follower reports the device later";

    // Row 9 lies beyond the three entries and reaches no worker. The three requests are those of
    // the idle pick, the missing device and the pick during the session.
    emit w().devices_controller().speak_input_requested(9);
    EXPECT_EQ(workers.microphone.size(), 3u);
}

TEST_F(Devices, WithoutAMicrophoneWorkerTheChoiceIsStillSaved) {
    stand_ins->microphone_follower = false;
    // The missing worker gives an error text and leaves the direction not ready, but the choice
    // still goes into the settings for later.
    emit w().devices_controller().speak_input_requested(1);
    EXPECT_EQ(text(prop("session_error_text")), "麦克风工作线程不可用");
    EXPECT_FALSE(ctx->audio->speak_input_ready);
    ASSERT_EQ(workers.saves.size(), 1u);
}

TEST_F(Devices, OutputChoiceWaitsForTheFollower) {
    emit w().devices_controller().voice_output_requested(1);
    EXPECT_EQ(workers.outputs, (std::vector<std::string>{"uid:hp"}));
    // Sending the request already takes the readiness away, as the old device no longer counts and
    // the new one is not open yet.
    EXPECT_FALSE(w().state_holder("voice_output_ready")->property("voice_output_ready").toBool());
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("正在切换译声播放设备"));
    EXPECT_EQ(workers.saves.back().listen_output, "uid:hp");

    // From here on the worker refuses. The first pick of row 0 shows its reason; the second is
    // dropped although the first failed, so outputs holds two entries: uid:hp and the default.
    workers.output_error = Err(ErrorCode::Devices, std::string("invalid listen output preference"));
    emit w().devices_controller().voice_output_requested(0);
    EXPECT_EQ(text(prop("session_error_text")), "invalid listen output preference");
    emit w().devices_controller().voice_output_requested(0);
    EXPECT_EQ(workers.outputs.size(), 2u) << "same id as the current one";
}

TEST_F(Devices, VolumeIsClampedAppliedAndSaved) {
    // Both ends are clamped: -5 becomes 0 and 250 becomes 100, for the worker and for the settings
    // alike.
    const std::pair<int, std::uint32_t> cases[] = {{-5, 0}, {0, 0}, {57, 57}, {250, 100}};
    for (const auto& [in, out] : cases) {
        emit w().devices_controller().speaker_volume_requested(in);
        EXPECT_EQ(workers.volumes.back(), out) << in;
        EXPECT_EQ(workers.saves.back().speaker_volume, out) << in;
    }
    // A failed save does not hold back the sound: 30 still reaches the worker, and the error line
    // reports the save.
    workers.save_error = "disk full";
    emit w().devices_controller().speaker_volume_requested(30);
    EXPECT_EQ(workers.volumes.back(), 30u);
    EXPECT_EQ(text(prop("session_error_text")), "音量保存失败：disk full");
}

TEST_F(Devices, SwapStopsBothDirectionsEvenWhenIdle) {
    // A pair the screens cannot name is refused before it comes here (the pickers' controller test).
    using ui::LanguagePair;
    for (const auto& [choice, saved] :
         {std::pair{LanguagePair::EnglishToChinese, "en-zh"}, std::pair{LanguagePair::ChineseToEnglish, "zh-en"}}) {
        // Both restarts are armed beforehand, so finding them off below proves that the swap
        // disarms them. One left armed could bring back a direction the swap has just stopped.
        ctx->speak_restart = {true, 1};
        ctx->listen_restart = {true, 1};
        w().set_session_active(true);
        emit w().devices_controller().direction_swap_requested(choice);
        EXPECT_EQ(workers.saves.back().direction.to_text(), saved);
        EXPECT_EQ(ctx->language_direction->get(),
                  choice == LanguagePair::EnglishToChinese ? api::LanguageDirection::en_zh() : api::LanguageDirection::zh_en());
        // One stop for either direction and no start: the user has to begin again in the new
        // languages.
        const auto stops = drain();
        ASSERT_EQ(stops.size(), 2u);
        EXPECT_FALSE(stops[0].start || stops[1].start);
        EXPECT_FALSE(ctx->speak_restart.pending || ctx->listen_restart.pending);
        EXPECT_FALSE(w().get_session_active());
        EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("方向已更改"));
    }
    // The ended session also let go of its inputs.
    EXPECT_EQ(workers.microphone.back(), std::nullopt);
    EXPECT_EQ(requests().back().source, ListenSource::off());
}

TEST_F(Devices, ARefusedPickerRowGoesBackToTheCurrentOne) {
    // The current rows differ from the offered ones in all five cases, so a row that was merely
    // left alone cannot look as if it had been put back.
    ctx->audio->speak_input_index = 1;
    ctx->audio->voice_output_index = 1;
    ctx->audio->listen_source_index = 2;
    struct Case {
        const char* name;
        const char* property;
        int offered;  // the row the picker already shows
        int current;
        std::function<void(int)> pick;
    };
    const Case cases[] = {
        {"microphone past the end", "speak_input_index", 3, 1, [&](int i) { emit w().devices_controller().speak_input_requested(i); }},
        {"negative microphone", "speak_input_index", -2, 1, [&](int i) { emit w().devices_controller().speak_input_requested(i); }},
        {"output past the end", "voice_output_index", 2, 1, [&](int i) { emit w().devices_controller().voice_output_requested(i); }},
        {"negative output", "voice_output_index", -1, 1, [&](int i) { emit w().devices_controller().voice_output_requested(i); }},
        {"source past the end", "listen_source_index", 5, 2, [&](int i) { emit w().devices_controller().listen_source_requested(i); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A real picker shows the clicked row before the handler hears of it. Writing it first
        // makes the test prove that the handler moves the picker back, for example from 3 to 1.
        w().write_for_test(c.property, c.offered);
        c.pick(c.offered);
        EXPECT_EQ(w().state_holder(c.property)->property(c.property).toInt(), c.current);
    }
    // A refused row must have no side effect: nothing is saved and no direction is stopped.
    EXPECT_TRUE(workers.saves.empty());
    EXPECT_TRUE(drain().empty());
}

TEST_F(Devices, ASwapThatCannotBeSavedSaysSo) {
    workers.save_error = "disk full";
    emit w().devices_controller().direction_swap_requested(ui::LanguagePair::EnglishToChinese);
    // The direction is changed before the save is known to work, and a failed save does not undo
    // it. The picker agrees and stays on row 1, English to Chinese.
    EXPECT_EQ(ctx->language_direction->get(), api::LanguageDirection::en_zh()) << "in effect for this run";
    EXPECT_NE(w().session_controller().status_text(), QStringLiteral("方向已更改")) << "nothing was stored";
    EXPECT_EQ(text(prop("session_error_text")), "方向设置保存失败：disk full");
    EXPECT_EQ(w().state_holder("language_pair_index")->property("language_pair_index").toInt(), 1);
    // With the save working again, the next swap clears the old error and gives the normal status.
    workers.save_error.reset();
    emit w().devices_controller().direction_swap_requested(ui::LanguagePair::ChineseToEnglish);
    EXPECT_EQ(text(prop("session_error_text")), "");
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("方向已更改"));
}

TEST_F(Devices, ListenSourcePickAlwaysStopsTheListenDirection) {
    // Readiness while idle depends on the kind of source. Off is not ready, system audio and a
    // running process are, the bus follows meeting_bus_available, and an app known by name alone
    // is not ready.
    struct Case {
        int index;
        bool meeting_bus_available;
        bool ready;
    };
    const Case cases[] = {{0, true, false}, {1, false, false}, {1, true, true}, {2, false, true},
                          {3, false, true}, {4, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ctx->audio->meeting_bus_available = c.meeting_bus_available;
        // A pick raises the listen generation by exactly one, which is how the stop shows even
        // with no session running.
        const auto before = generation(engine::kListen);
        emit w().devices_controller().listen_source_requested(c.index);
        EXPECT_EQ(generation(engine::kListen), before + 1);
        const auto asked = requests();
        // One request per pass also shows that requests() hands over what came since its last
        // call.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].source, ListenSource::off()) << "nothing is captured while idle";
        EXPECT_EQ(ctx->audio->listen_source_ready, c.ready);
        EXPECT_FALSE(ctx->listen_restart.pending);
        EXPECT_TRUE(workers.saves.back().listen_source_user_selected);
    }
    EXPECT_EQ(workers.saves.back().listen_source, ListenChoice::app("Teams"));
    // The same pick again still stops, asks and saves.
    const auto saves = workers.saves.size();
    // Unlike a repeated microphone pick, which does nothing, this one is carried out in full.
    emit w().devices_controller().listen_source_requested(4);
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_EQ(workers.saves.size(), saves + 1);
}

TEST_F(Devices, ListenSourcePickDuringASessionRestartsTheListenSide) {
    w().set_session_active(true);
    emit w().devices_controller().listen_source_requested(3);
    const auto stop = drain();
    // One stop, for the listen side alone; the speak direction keeps running.
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_TRUE(ctx->listen_restart.pending);
    // The pending restart carries the generation of the stop just sent, which ties the two
    // together.
    EXPECT_EQ(ctx->listen_restart.generation, stop[0].generation);
    // During a session the chosen source itself is requested, where the idle picks above asked for
    // off.
    EXPECT_EQ(requests()[0].source, ListenSource::process(7, "zoom.exe", "Zoom", 42));
    // The same row is ready at once while idle. In a session it has to wait until the source is
    // connected.
    EXPECT_FALSE(ctx->audio->listen_source_ready);
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("正在连接对方音频来源"));

    // Headphones output not ready and no speak route: the session ends.
    ctx->audio->voice_output_ready = false;
    ctx->audio->virtual_mic_ready = false;
    vokari::ui::show_session_phase(w(), vokari::ui::SessionPhase::Live);
    emit w().devices_controller().listen_source_requested(2);
    // With no direction left that could run, the worker is told to capture nothing, although the
    // pick was system audio.
    EXPECT_EQ(requests()[0].source, ListenSource::off());
    EXPECT_FALSE(ctx->listen_restart.pending);
    EXPECT_FALSE(w().get_session_active());
}

TEST_F(Devices, ListenSourcePickWithoutAWorkerShowsItsText) {
    // Without the worker the pick is still saved and stays selected as row 2, but it is not ready
    // and the error line says why.
    ctx->source_control.reset();
    emit w().devices_controller().listen_source_requested(2);
    EXPECT_EQ(text(prop("session_error_text")), "对方来源工作线程不可用");
    EXPECT_FALSE(ctx->audio->listen_source_ready);
    EXPECT_EQ(workers.saves.back().listen_source, ListenChoice::system());

    w().set_start_pending(true);
    // The picker already shows row 4 when the pick of row 3 arrives. Both give way to row 2, the
    // last one accepted.
    w().set_listen_source_index(4);
    emit w().devices_controller().listen_source_requested(3);
    EXPECT_EQ(w().state_holder("listen_source_index")->property("listen_source_index").toInt(), 2) << "the picker jumps back while a start prepares";
}

TEST_F(Devices, MeetingBusShortcutAppendsTheBusAndSelectsIt) {
    // The list starts without the bus, so a successful detection has to add it. It lands behind
    // the two entries, at row 2, and that row is then selected.
    ctx->audio->listen_sources = {ListenSource::off(), ListenSource::system()};
    w().write_for_test("hifi_cable_ready", true);
    ctx->cable_redetection = std::make_shared<RedetectionOf>([](const SharedSettings& settings) -> actions::CommandStatus {
        // Stands in for what a detection stores. The lock is a temporary and is free again at the
        // end of this statement.
        settings->lock()->windows_audio.listen_render_id = "hifi-render";
        return {};
    });
    emit w().devices_controller().meeting_bus_source_requested();
    // The detection ends on another thread and its result comes back through the window's events,
    // so the test has to keep them running.
    ASSERT_TRUE(pump_until([&] { return !ctx->cable_detection_running; }));
    ASSERT_EQ(ctx->audio->listen_sources.size(), 3u);
    EXPECT_EQ(ctx->audio->listen_sources[2], ListenSource::meeting_bus());
    EXPECT_EQ(w().state_holder("listen_source_index")->property("listen_source_index").toInt(), 2);
    EXPECT_EQ(workers.saves.back().listen_source, ListenChoice::meeting_bus());
    EXPECT_TRUE(w().get_meeting_bus_selected());
    EXPECT_TRUE(ctx->audio->listen_source_ready);

    // The bus is already listed and selected by now; this run looks at the failure's text, which
    // carries the reason behind a fixed opening.
    ctx->cable_redetection = std::make_shared<RedetectionOf>(
        [](const SharedSettings&) -> actions::CommandStatus { return Err(ErrorCode::HifiCableNotReady, std::string("not ready")); });
    emit w().devices_controller().meeting_bus_source_requested();
    ASSERT_TRUE(pump_until([&] { return !ctx->cable_detection_running; }));
    EXPECT_EQ(text(prop("audio_status_text")), "未能使用 Hi-Fi Cable：not ready");
    w().set_session_active(true);
    // The earlier failure text is wiped first, so the empty line below shows that the refused
    // click wrote nothing.
    w().set_audio_status_text(QString());
    emit w().devices_controller().meeting_bus_source_requested();
    EXPECT_FALSE(ctx->cable_detection_running) << "refused while a session runs";
    EXPECT_EQ(text(prop("audio_status_text")), "") << "refused while a session runs";
}

// A failed "Use Hi-Fi Cable" says what failed and why, in the interface language, and says it
// again in the other language after a switch.
TEST_F(Devices, AFailedHifiCableUseSaysWhatFailed) {
    ctx->audio->listen_sources = {ListenSource::off(), ListenSource::system()};
    w().write_for_test("hifi_cable_ready", true);
    const std::string denied = "Operation not permitted (os error 1)";
    // A save failure puts the system's reason in brackets, while a cable fault has a sentence of
    // its own in either language.
    const struct {
        const char* name;
        Error error;
        std::string chinese;
        std::string english;
    } cases[] = {
        {"the settings file is not writable", Error(ErrorCode::SettingsWrite, denied),
         "未能使用 Hi-Fi Cable：设置未能保存（" + denied + "）",
         "Couldn't use the Hi-Fi Cable: the settings could not be saved (" + denied + ")"},
        {"a fault of the cable", cables::cable_fault_error(cables::CableFault::DevicesChanged),
         "未能使用 Hi-Fi Cable：检测期间音频设备有变化；请重新检测。",
         "Couldn't use the Hi-Fi Cable: Audio devices changed during the test; detect again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_english_ui(false);
        // The error is copied into the function, which the context keeps and runs on another
        // thread.
        ctx->cable_redetection = std::make_shared<RedetectionOf>(
            [e = c.error](const SharedSettings&) -> actions::CommandStatus { return Err(e); });
        emit w().devices_controller().meeting_bus_source_requested();
        ASSERT_TRUE(pump_until([&] { return !ctx->cable_detection_running; }));
        EXPECT_EQ(text(prop("audio_status_text")), c.chinese);
        // No new detection is started here. The line has to change its language by itself, so the
        // window must remember the error and not just its finished text.
        w().set_english_ui(true);
        ASSERT_TRUE(pump_until([&] { return text(prop("audio_status_text")) == c.english; }))
            << text(prop("audio_status_text"));
        EXPECT_EQ(text(prop("session_error_text")), c.english) << "the window's error line says it too";
    }
    // Its cause mended, the next use that works takes the failure away, from both lines.
    ctx->cable_redetection = std::make_shared<RedetectionOf>([](const SharedSettings&) -> actions::CommandStatus { return {}; });
    emit w().devices_controller().meeting_bus_source_requested();
    ASSERT_TRUE(pump_until([&] { return !ctx->cable_detection_running; }));
    EXPECT_EQ(text(prop("audio_status_text")), "");
    EXPECT_EQ(text(prop("session_error_text")), "");
    // The other tests expect Chinese texts, so the language is put back.
    w().set_english_ui(false);
}

TEST_F(Devices, MeetingBusDetectionRunsOffTheUiThreadAndOnlyOnce) {
    ctx->audio->listen_sources = {ListenSource::off(), ListenSource::system()};
    w().write_for_test("hifi_cable_ready", true);
    // The mutex guards released. The counter and the thread flag are atomic because the
    // detection's thread writes them while this one may read.
    std::mutex gate_mutex;
    std::condition_variable gate_changed;
    bool released = false;
    std::atomic<int> detections{0};
    std::atomic<bool> on_ui_thread{false};
    const auto ui_thread = std::this_thread::get_id();
    ctx->cable_redetection = std::make_shared<RedetectionOf>([&](const SharedSettings&) -> actions::CommandStatus {
        ++detections;
        on_ui_thread = std::this_thread::get_id() == ui_thread;
        std::unique_lock lock(gate_mutex);
        // Holds the detection open until the test lets it go, so the clicks below surely fall into
        // its running time however fast the machine is.
        gate_changed.wait(lock, [&] { return released; });
        return {};
    });
    emit w().devices_controller().meeting_bus_source_requested();
    // The click returned while the detection still runs: the window is busy, and a second click
    // starts nothing.
    EXPECT_TRUE(ctx->cable_detection_running);
    EXPECT_TRUE(w().get_start_pending());
    emit w().devices_controller().meeting_bus_source_requested();
    ctx->cable_detection_running = false;  // even past the handler's own mark, the pending start refuses
    emit w().devices_controller().meeting_bus_source_requested();
    // The mark is set again, or the wait below would end at once, before the detection's result
    // has reached the window.
    ctx->cable_detection_running = true;
    EXPECT_FALSE(w().get_meeting_bus_selected());
    {
        // The flag is changed under the mutex, so the waiting thread cannot miss it between its
        // check and its sleep.
        std::lock_guard lock(gate_mutex);
        released = true;
    }
    gate_changed.notify_all();
    ASSERT_TRUE(pump_until([&] { return !ctx->cable_detection_running; }));
    // Three clicks led to one detection, and it ran on another thread.
    EXPECT_EQ(detections.load(), 1);
    EXPECT_FALSE(on_ui_thread.load());
    EXPECT_FALSE(w().get_start_pending());
    EXPECT_TRUE(w().get_meeting_bus_selected()) << "the result reaches the window and selects the bus";
    EXPECT_EQ(w().state_holder("listen_source_index")->property("listen_source_index").toInt(), 2);
    EXPECT_EQ(workers.saves.back().listen_source, ListenChoice::meeting_bus());
}

TEST_F(Devices, SystemAudioShortcutLeavesOnlyAnIdleMeetingBus) {
    // An empty source list means the list is left as it stands, here the fixture's, where system
    // audio is row 2. The cases with lists of their own come last, because a list set by one case
    // stays for the next.
    const struct {
        const char* name;
        bool bus_selected, active, venue, pending;
        std::vector<ListenSource> sources;
        int selected;  // -1: nothing fires
    } cases[] = {
        {"idle on the bus", true, false, false, false, {}, 2},
        {"bus not selected", false, false, false, false, {}, -1},
        {"session runs", true, true, false, false, {}, -1},
        {"venue live", true, false, true, false, {}, -1},
        {"start pending", true, false, false, true, {}, -1},
        {"no system entry", true, false, false, false, {ListenSource::off(), ListenSource::meeting_bus()}, -1},
        {"first of two wins", true, false, false, false,
         {ListenSource::off(), ListenSource::system(), ListenSource::meeting_bus(), ListenSource::system()}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With two system entries at rows 1 and 3 the search stops at row 1; with none, the
        // shortcut does nothing.
        if (!c.sources.empty()) ctx->audio->listen_sources = c.sources;
        // The listen source's own step follows the choice: the index it works on moves with it.
        ctx->audio->listen_source_index = 0;
        w().set_listen_source_index(0);
        w().set_meeting_bus_selected(c.bus_selected);
        w().set_session_active(c.active);
        w().set_venue_live(c.venue);
        w().set_start_pending(c.pending);
        emit w().devices_controller().system_audio_source_requested();
        if (c.selected < 0) {
            // The handlers' own row and the one the window shows are kept apart, so both are
            // checked: a change to just one would leave the picker and the sound out of step.
            EXPECT_EQ(ctx->audio->listen_source_index, 0);
            EXPECT_EQ(w().state_holder("listen_source_index")->property("listen_source_index").toInt(), 0);
        } else {
            EXPECT_EQ(ctx->audio->listen_source_index, c.selected);
            EXPECT_EQ(w().state_holder("listen_source_index")->property("listen_source_index").toInt(), c.selected);
        }
    }
}

TEST_F(Devices, PrivacySettingsShowAToastOnlyWhenTheyCannotBeOpened) {
    actions::register_system_sound_settings_handlers(w(), ctx->audio_workers);
    const struct {
        const char* name;
        bool english;
        // A null function stands for a platform without an opener, which must give the same advice
        // as a failed one.
        std::function<Result<void, Error>()> open;
        const char* toast;
    } cases[] = {
        {"opened", false, [] { return Result<void, Error>(); }, ""},
        {"program missing", false, [] { return Result<void, Error>(Err(ErrorCode::SoundSettingsNotInstalled, "not installed")); },
         "请在 Windows 设置中允许桌面应用访问麦克风"},
        {"program missing, English", true,
         [] { return Result<void, Error>(Err(ErrorCode::SoundSettingsNotInstalled, "not installed")); },
         "Allow desktop apps to access the microphone in Windows Settings"},
        {"no opener at all", false, nullptr, "请在 Windows 设置中允许桌面应用访问麦克风"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The toast of an earlier case is removed, so the empty text after a successful opening
        // proves that none was shown.
        w().set_toast_text(QString());
        w().set_english_ui(c.english);
        stand_ins->privacy_settings = c.open;
        w().wizard_controller().open_microphone_privacy_settings();
        EXPECT_EQ(text(prop("toast_text")), c.toast);
    }
}

// On Linux the settings pages are pavucontrol's: a missing program is named with what to install,
// any other failure with its reason, and neither names Windows.
TEST_F(Devices, TheSoundSettingsFailureSaysWhatToInstallOnLinux) {
    actions::register_system_sound_settings_handlers(w(), ctx->audio_workers);
    using F = ui::PlatformFacts;
    // The error code is the same in all cases and says only that opening failed. Whether the toast
    // tells the user to install the program is decided by the installed flag of the platform
    // facts.
    const auto failed = [] { return Result<void, Error>(Err(ErrorCode::SoundSettingsNotOpened, "spawn failed")); };
    const struct {
        const char* name;
        bool installed;
        bool english;
        const char* toast;
    } cases[] = {
        {"missing", false, false, "未安装声音设置程序 pavucontrol，请先安装（例如 sudo apt install pavucontrol）"},
        {"missing, English", false, true,
         "The sound settings program pavucontrol is not installed. Install it first (for example: sudo apt install "
         "pavucontrol)."},
        {"there but failed", true, true, "Could not open the sound settings (pavucontrol): spawn failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The facts are set by hand, so the Linux texts can be checked on any platform.
        w().set_platform_facts(F{F::KeyProtection::UserKeyFile, F::CableInstaller::SoundServerModules,
                                 F::SoundSettings::Pavucontrol, c.installed});
        w().set_english_ui(c.english);
        stand_ins->privacy_settings = failed;
        w().wizard_controller().open_microphone_privacy_settings();
        EXPECT_EQ(text(prop("toast_text")), c.toast);
    }
    // Default facts stand for Windows in these tests, and later ones rely on them.
    w().set_platform_facts(F{});
}

// What to install is two sentences: the toast stays long enough to read them (a copy's "Copied"
// goes after 2 s), and still goes away by itself. A timer fires no earlier than it was set for,
// so a slow machine cannot fail the first check.
TEST_F(Devices, TheSoundSettingsFailureStaysLongEnoughToRead) {
    actions::register_system_sound_settings_handlers(w(), ctx->audio_workers);
    using F = ui::PlatformFacts;
    w().set_platform_facts(F{F::KeyProtection::UserKeyFile, F::CableInstaller::SoundServerModules,
                             F::SoundSettings::Pavucontrol, false});
    w().set_english_ui(true);
    w().set_toast_text(QString());
    stand_ins->privacy_settings = [] { return Result<void, Error>(Err(ErrorCode::SoundSettingsNotInstalled, "not installed")); };
    w().wizard_controller().open_microphone_privacy_settings();
    ASSERT_TRUE(text(prop("toast_text")).starts_with("The sound settings program pavucontrol is not installed."));
    // Four seconds is twice the time a copy's toast gets, so a toast on that shorter timer would
    // be gone by now.
    QTest::qWait(4000);
    EXPECT_TRUE(text(prop("toast_text")).starts_with("The sound settings program pavucontrol is not installed."));
    // The minute is an upper bound for slow machines, not the expected time: the check passes as
    // soon as the toast is empty.
    QTRY_VERIFY_WITH_TIMEOUT(prop("toast_text").isEmpty(), 60000);
    w().set_platform_facts(F{});
}

// The guide's sound settings button that did not open says so in the interface language and in
// the platform's own terms: pavucontrol on the sound server, Windows' Sound settings on Windows.
TEST_F(Devices, TheSoundSettingsButtonsFailureReadsInTheInterfaceLanguage) {
    actions::register_system_sound_settings_handlers(w(), ctx->audio_workers);
    using F = ui::PlatformFacts;
    const F server{F::KeyProtection::UserKeyFile, F::CableInstaller::SoundServerModules, F::SoundSettings::Pavucontrol, true};
    // Differs from server in the last flag alone, which says whether pavucontrol is installed.
    const F missing{F::KeyProtection::UserKeyFile, F::CableInstaller::SoundServerModules, F::SoundSettings::Pavucontrol, false};
    const struct {
        const char* name;
        F facts;
        bool english;
        const char* status;
    } cases[] = {
        {"sound server, Chinese", server, false, "无法打开声音设置（pavucontrol）：spawn failed"},
        {"sound server, English", server, true, "Could not open the sound settings (pavucontrol): spawn failed"},
        {"pavucontrol missing, English", missing, true,
         "The sound settings program pavucontrol is not installed. Install it first (for example: sudo apt install "
         "pavucontrol)."},
        {"Windows, Chinese", F{}, false, "无法打开 Windows 声音设置：spawn failed"},
        {"Windows, English", F{}, true, "Could not open Windows Sound settings: spawn failed"},
    };
    // The failure is the same for all five cases, so the differences in the text come from the
    // platform facts and the language. With pavucontrol missing, the advice to install it takes
    // the place of the reason.
    stand_ins->sound_settings = [] { return Result<void, Error>(Err(ErrorCode::SoundSettingsNotOpened, "spawn failed")); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_platform_facts(c.facts);
        w().set_english_ui(c.english);
        w().set_audio_status_text(QString());
        w().wizard_controller().open_sound_control_panel();
        EXPECT_EQ(text(prop("audio_status_text")), c.status);
    }
    // An opened panel leaves the line as it was.
    stand_ins->sound_settings = [] { return Result<void, Error>(); };
    w().set_audio_status_text(QString());
    w().wizard_controller().open_sound_control_panel();
    EXPECT_EQ(text(prop("audio_status_text")), "");
    w().set_platform_facts(F{});
}

TEST_F(Devices, DriverInstallOutcomeReachesTheWindow) {
    using Outcome = Result<audio_setup::DriverSetupOutcome>;
    using F = ui::PlatformFacts;
    const F windows{};
    const F server{F::KeyProtection::UserKeyFile, F::CableInstaller::SoundServerModules, F::SoundSettings::Pavucontrol, true};
    // missing, error, status and refreshes are what the window must show afterwards. In this table
    // a refresh count of 0 marks a failure: an install that waits for a restart still counts as a
    // success and refreshes once, although the cable stays missing.
    const struct {
        const char* name;
        F facts;
        Outcome outcome;
        bool missing;
        const char* error;
        const char* status;
        int refreshes;
    } cases[] = {
        {"installed", windows, audio_setup::DriverSetupOutcome::Installed, false, "", "虚拟声卡已安装，正在刷新设备", 1},
        {"already there", windows, audio_setup::DriverSetupOutcome::NothingToDo, false, "", "虚拟声卡已安装，正在刷新设备", 1},
        {"refused", windows, Err(Error(ErrorCode::DriverInstallerNotStarted, 5, {})), true, "虚拟声卡安装失败：安装未获授权或无法启动（5）",
         "正在安装虚拟声卡；系统音频将短暂中断", 0},
        {"failed, sound server", server, Err(Error(ErrorCode::DriverInstallerFailed, 1, {})), true,
         "虚拟声卡安装失败：虚拟设备未能加入声音服务（1），请确认声音服务（PulseAudio）正在运行后重试",
         "正在安装虚拟声卡；系统音频将短暂中断", 0},
        // Installed but waiting for a restart: the notice, not a failure, and a refresh that
        // shows the driver's new state.
        {"restart first", windows, audio_setup::DriverSetupOutcome::RestartRequired, true, "",
         "驱动已安装；请保存工作并重启 Windows 后打开 Vokari", 1},
        {"restart first, sound server", server, audio_setup::DriverSetupOutcome::RestartRequired, true, "",
         "虚拟设备已加入声音服务；请重启声音服务（或注销后重新登录）后打开 Vokari", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_platform_facts(c.facts);
        int refreshes = 0;
        const auto refresh = [&refreshes](const ui::MainWindow&) { ++refreshes; };
        w().set_cable_installing(true);
        // Starts from the opposite of the expected value, so a match can only come from the
        // function under test.
        w().set_virtual_cable_missing(!c.missing);
        // An error from before has to go: a success leaves the line empty and a failure replaces
        // it.
        w().set_session_error_text(QStringLiteral("earlier error"));
        // This is the line shown while installing. A failure leaves it standing and puts its
        // reason elsewhere, while the other outcomes replace it.
        w().session_controller().show_status_line(QStringLiteral("正在安装虚拟声卡；系统音频将短暂中断"));
        w().set_toast_text(QString());
        // A new selection for each case, so a failure remembered in one cannot leak into the next.
        actions::AudioSelection audio;
        actions::finish_driver_install(w(), c.outcome, &audio, refresh);
        EXPECT_FALSE(w().get_cable_installing());
        EXPECT_EQ(w().get_virtual_cable_missing(), c.missing);
        EXPECT_EQ(text(prop("session_error_text")), c.error);
        // A failure's reason also stands above the wizard, and is remembered until the cable is there.
        EXPECT_EQ(text(prop("toast_text")), c.refreshes == 0 ? std::string(c.error) : std::string());
        EXPECT_EQ(audio.cable_install_failed, c.refreshes == 0);
        EXPECT_EQ(text(w().session_controller().status_text()), c.status);
        EXPECT_EQ(refreshes, c.refreshes);
    }
    // The failure's log line is in the interface language too.
    for (const bool english : {false, true}) {
        w().set_english_ui(english);
        w().set_platform_facts(server);
        actions::AudioSelection audio;
        // Captures the error stream around this one call. The text is fetched before the check,
        // which also ends the capture.
        testing::internal::CaptureStderr();
        // Called without a refresh function, which a failure does not need.
        actions::finish_driver_install(w(), Err(Error(ErrorCode::DriverInstallerFailed, 1, {})), &audio);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(english ? "VOKARI_DRIVERS install unavailable: The virtual devices could not be added"
                                   : "VOKARI_DRIVERS install unavailable: 虚拟设备未能加入声音服务（1）"),
                  std::string::npos)
            << err;
    }
    w().set_english_ui(false);
    w().set_platform_facts(windows);
}

TEST_F(Devices, RefreshSendsANewSerialAndKeepsAResultStatus) {
    auto [sender, receiver] = make_channel<std::uint64_t>();
    ctx->audio_catalog = std::make_shared<AudioCatalogSender>(sender);
    // The status line reads 已停止 at this point. A refresh must not write over such a result, so the
    // same text is expected after two requests.
    vokari::ui::show_session_phase(w(), vokari::ui::SessionPhase::Stopped);
    emit w().devices_controller().device_refresh_requested();
    emit w().devices_controller().device_refresh_requested();
    EXPECT_TRUE(w().get_audio_refreshing());
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("已停止"));
    // Two clicks send two requests with the serials 1 and 2, even though the first is still
    // unanswered.
    EXPECT_EQ(receiver.try_recv().value(), 1u);
    EXPECT_EQ(receiver.try_recv().value(), 2u);

    { auto gone = std::move(receiver); }
    // The receiver was moved into the block above and destroyed there, so this send fails. The
    // busy state has to end as well, or the window would wait for an answer that cannot come.
    emit w().devices_controller().device_refresh_requested();
    EXPECT_FALSE(w().get_audio_refreshing());
    EXPECT_EQ(text(prop("audio_refresh_text")), "audio catalog worker closed");
    EXPECT_EQ(text(prop("session_error_text")), "audio catalog worker closed");
    // No sender at all is a different failure from a closed one: it has its own text, in the audio
    // status line.
    ctx->audio_catalog.reset();
    emit w().devices_controller().device_refresh_requested();
    EXPECT_EQ(text(prop("audio_status_text")), "音频列表工作线程不可用");
}

}  // namespace

namespace {

using namespace handler_test;

TEST(ListenSourceRequests, SentUnderGrowingGenerations) {
    auto [sender, receiver] = make_channel<actions::ListenSourceRequest>();
    SourceControlSender control{sender};
    // Generations start at 1 and grow by one with each request, so an answer can be matched to the
    // request it belongs to.
    EXPECT_EQ(control.request(actions::ListenSource::system()).value(), 1u);
    EXPECT_EQ(control.request(actions::ListenSource::off()).value(), 2u);
    EXPECT_EQ(receiver.size(), 2u);
    // After the close a request fails with a code and a text, yet it has moved the generation from
    // 2 to 3. A number once handed out is not used again.
    receiver.close();
    const auto closed = control.request(actions::ListenSource::off());
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().code, ErrorCode::AudioWorkerClosed);
    EXPECT_EQ(closed.error().message, "source control worker closed");
    EXPECT_EQ(control.selection_generation(), 3u) << "a refused request still used its generation";
}

TEST(ListenSourceRequests, ReleaseWithoutWorkersOnlyDisarmsAndResetsTheTexts) {
    actions::HandlerContext ctx;
    ctx.speak_restart = {true, 1};
    ctx.listen_restart = {true, 1};
    // The context has no workers and the weak window refers to nothing, so this call must cope
    // with both missing and still disarm the two restarts.
    actions::release_audio_inputs(ctx, ui::MainWindowWeak{});
    EXPECT_FALSE(ctx.speak_restart.pending || ctx.listen_restart.pending);
}

}  // namespace

// The way out of a required update: quitting closes the window, which ends the program the
// ordinary way.
TEST_F(Devices, QuitFromTheUpdateDialogClosesTheWindow) {
    actions::register_window_service_handlers(w());
    w().window()->show();
    // The window has to be visible first, or the final check would pass without the handler doing
    // anything.
    ASSERT_TRUE(w().window()->isVisible());
    w().set_update_required(true);
    w().set_update_available(true);
    // The signal is sent while the required update is set, so that state must not keep the window
    // from closing.
    emit w().wizard_controller().quit_requested();
    EXPECT_FALSE(w().window()->isVisible());
}
