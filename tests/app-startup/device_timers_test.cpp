// The device timers on a real window: a failed or fresh catalog, a start that waited for the
// devices, a listen source failing during a session, and no timer at rest.
#include "devices/window/device_timers.hpp"
#include "session/window/audio_controls.hpp"
#include "session/window/handlers.hpp"
#include "devices/window/device_handlers.hpp"
#include "cables/audio_setup.hpp"
#include "vokari/cables/resolve.hpp"
#include "vokari/cables/routes.hpp"
#include "startup/window_texts.hpp"
#include "devices/microphone_follower.hpp"
#include "eventually.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/engine/session_builder.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "window_fixture.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace vokari;
using namespace std::chrono_literals;

// The parts DeviceTimers works on are held here as shared pointers, and deps() hands the same
// objects over. A test can therefore change the selection, the start attempt or the provider after
// the timers exist and have them see it, and read back what the timers wrote.
class DeviceTimersTest : public test::WindowSuite {
protected:
    void SetUp() override {
        w().set_session_active(false);
        w().set_session_error_text(QString());
        vokari::ui::show_session_phase(w(), vokari::ui::SessionPhase::Idle);
    }

    // State properties sit on different objects; state_holder() finds the one that has the named
    // property, so the name is needed twice.
    static QStringList rows(const char* name) { return w().state_holder(name)->property(name).toStringList(); }

    // Takes in the catalog's results until the window shows what `done` waits for.
    template <class F>
    bool take_in_catalog_until(wiring::DeviceTimers& t, F done) {
        // A scan's result arrives some time after the request, so this takes in results every 5 ms
        // for up to 20 s. Taking in comes before done(), so a result that has already landed
        // counts in the first round. A timeout returns false, which the callers turn into a failed
        // ASSERT.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            t.take_in_catalog();
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    wiring::DeviceTimers::Deps deps() {
        // The catalog and the source are passed as they are at this moment, so a test sets them
        // before it calls deps(). The settings are a new default object at each call; a test that
        // changes them later has to keep hold of the object the timers got.
        wiring::DeviceTimers::Deps d{w().as_weak(), make_shared_settings(Settings{}), selection, catalog, nullptr, source,
                                         {nullptr, nullptr}, nullptr, nullptr};
        // The two callbacks only count, so a test can tell exactly one start or stop from none.
        // They hold the fixture's this pointer; the timers are locals of the test body and so end
        // before the fixture.
        d.start_translation = [this] { ++starts; };
        d.stop_translation = [this] { ++stops; };
        d.attempt = attempt;
        d.provider = provider;
        return d;
    }

    // The meeting bus as the listen source, whose capture reports what `report` tells it.
    bool start_reported_meeting_bus() {
        // The capture accepts the source at once (apply returns true), so failures and changes of
        // readiness come from what report() stores. The factory's argument is not used.
        auto started = wiring::ListenSourceControl::start(devices::ListenSource::meeting_bus(), [this](auto) {
            wiring::SourceCapture capture;
            capture.apply = [](std::uint64_t, const devices::ListenSource&) -> Result<bool, Error> { return true; };
            // Copies of the shared pointers go into the closure, so the mutex and the report live
            // on even if the source still asks after the fixture's own members are gone. The lock
            // keeps a read from meeting a half-written report.
            capture.status = [reported = reported, status = status] {
                std::lock_guard lock(*reported);
                return *status;
            };
            return capture;
        });
        if (!started) return false;
        source = *started;
        return true;
    }
    // Waits until the source has published the report.
    bool report(std::optional<Error> error, bool ready) {
        // The revision is read before the report is written. Read afterwards, it could already be
        // the new one, and the wait below would look for a change that had happened.
        const auto seen = source->snapshot().revision;
        {
            // The inner block ends the lock before the wait. Held longer, it would block the
            // capture's status(), and the source could not publish the report that is waited for.
            std::lock_guard lock(*reported);
            *status = engine::CaptureStatus{std::move(error), 0, 0, ready};
        }
        return test::eventually([&] { return source->snapshot().revision != seen; });
    }

    std::shared_ptr<std::mutex> reported = std::make_shared<std::mutex>();
    // Empty until the first report(): the source then runs without any word from its capture,
    // which the recovery test uses as ready from the start.
    std::shared_ptr<std::optional<engine::CaptureStatus>> status = std::make_shared<std::optional<engine::CaptureStatus>>();
    std::shared_ptr<actions::AudioSelection> selection = std::make_shared<actions::AudioSelection>();
    // Null unless a test spawns one; tests that need nothing but the followers' news run the
    // timers without a catalog.
    std::shared_ptr<wiring::AudioCatalog> catalog;
    std::shared_ptr<wiring::ListenSourceControl> source;
    std::shared_ptr<wiring::StartAttempt> attempt = std::make_shared<wiring::StartAttempt>();
    std::shared_ptr<engine::Shared<api::ProviderKind>> provider =
        std::make_shared<engine::Shared<api::ProviderKind>>(api::ProviderKind::Doubao);
    int starts = 0;
    int stops = 0;
};

// Describes a small machine: no cable, one microphone next to the off entry, no outputs and no
// process playing. Tests take it and replace single functions. processes_fail breaks one of the
// sources while the others still answer, which is enough to make the whole catalog a failure.
wiring::CatalogSources fake_devices(bool processes_fail) {
    wiring::CatalogSources s;
    s.cables = [] { return Result<cables::CableDetection, Error>(cables::CableDetection{}); };
    s.microphones = [] {
        return Result<std::vector<devices::DeviceChoice>, Error>(
            std::vector{devices::DeviceChoice::off(), devices::DeviceChoice::device("mic-1", "Desk mic")});
    };
    // The id of the microphone above, so the automatic choice lands on index 1 of the list; index
    // 0 is off.
    s.default_capture = [] { return std::optional<std::string>("mic-1"); };
    s.processes = [processes_fail]() -> Result<std::vector<devices::ListenSource>, Error> {
        if (processes_fail) return Err(Error(ErrorCode::Devices, "audio host exited with status 3"));
        return std::vector<devices::ListenSource>{};
    };
    s.outputs = [] { return Result<std::vector<devices::DeviceEntry>, Error>(std::vector<devices::DeviceEntry>{}); };
    s.default_output = []() -> Result<std::string, Error> { return std::string("speakers"); };
    return s;
}

// The reason is the window's own, the library's text only its detail; the log line is in the
// interface language too.
TEST_F(DeviceTimersTest, AFailedCatalogKeepsTheListsAndSaysWhy) {
    // Both rounds expect the same Chinese text in the window property; what changes with the
    // language is the stderr line. The request number is 1 both times because each round spawns a
    // new catalog.
    const struct {
        bool english;
        const char* line;
    } cases[] = {
        {false, "VOKARI_CATALOG failed request=1 error=无法读取正在播放声音的应用（audio host exited with status 3）"},
        {true, "VOKARI_CATALOG failed request=1 error=Cannot read the apps playing sound (audio host exited with status 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        w().set_english_ui(c.english);
        w().set_session_error_text(QString());
        catalog = *wiring::AudioCatalog::spawn(fake_devices(true));
        // An entry the scan's sources do not know. After the failure it must still be at index 1
        // of two; had the part of the scan that worked been taken in, mic-1 would stand there.
        selection->microphones = {devices::DeviceChoice::off(), devices::DeviceChoice::device("old", "Old mic")};
        wiring::DeviceTimers timers(deps());
        catalog->request();
        // gtest collects stderr from here to GetCapturedStderr, so the log line written as the
        // failure is taken in ends up in err.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(take_in_catalog_until(timers, [] { return !text("session_error_text").isEmpty(); }));
        const auto err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(text("session_error_text"),
                  QStringLiteral("刷新音频来源失败，保留原选择：无法读取正在播放声音的应用（audio host exited with status 3）"));
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        ASSERT_EQ(selection->microphones.size(), 2u);
        EXPECT_EQ(selection->microphones[1].id, "old");
        catalog.reset();
    }
    w().set_english_ui(false);
}

// A detection the user asked for fails; once a scan works again, its lines go without another
// request.
TEST_F(DeviceTimersTest, AFailedDetectionsLinesGoWithTheNextScanThatWorks) {
    // Shared with the source function and atomic, since the catalog may call that function while
    // the test turns the flag.
    auto failing = std::make_shared<std::atomic<bool>>(true);
    auto sources = fake_devices(false);
    sources.cables = [failing]() -> Result<cables::CableDetection, Error> {
        if (*failing) return Err(Error(ErrorCode::SoundServerUnreachable, "无法连接声音服务（PulseAudio），请确认它正在运行"));
        return cables::CableDetection{};
    };
    catalog = *wiring::AudioCatalog::spawn(sources);
    // The meeting's microphone as the last scan that worked found it.
    Settings routed;
    // The route holds an id, and device_names the name for it. With both in place a failed scan
    // can write the disconnected label with the readable name.
    routed.windows_audio.speak_capture_id = "cable-out";
    selection->device_names["cable-out"] = "CABLE Output (VB-Audio Virtual Cable)";
    auto with_routes = deps();
    const auto shared = make_shared_settings(routed);
    // The same settings object stays in the test's hands, so the routes can be cleared later under
    // the running timers.
    with_routes.settings = shared;
    // The user's microphone and speakers as ready as the last scan left them.
    selection->microphones = {devices::DeviceChoice::off(), devices::DeviceChoice::device("mic-1", "Desk mic")};
    // Readiness starts as true here, in the selection and in the window, so that the false values
    // after the failed scan come from that scan and not from defaults.
    selection->speak_input_index = 1;
    selection->speak_input_ready = true;
    selection->voice_output_ready = true;
    selection->listen_sources = {devices::ListenSource::off(), devices::ListenSource::meeting_bus()};
    selection->listen_source_index = 1;
    selection->meeting_bus_available = true;
    w().set_speak_input_ready(true);
    w().set_voice_output_ready(true);
    wiring::DeviceTimers timers(with_routes);
    w().set_speak_input_label(QStringLiteral("CABLE Output (VB-Audio Virtual Cable)"));
    // Does what the user's detect click does: the controller now waits for an answer, and the
    // scan's outcome is written on the refresh line.
    w().devices_controller().await_refresh_answer();
    w().set_audio_refreshing(true);
    catalog->request();
    ASSERT_TRUE(take_in_catalog_until(timers, [] { return !text("audio_refresh_text").isEmpty(); }));
    EXPECT_EQ(text("speak_input_label"), QStringLiteral("设备未连接 · CABLE Output (VB-Audio Virtual Cable)"));
    // The lists stay, but no device on the server is ready: the rows' marks agree with the meeting rows.
    ASSERT_EQ(selection->microphones.size(), 2u);
    EXPECT_EQ(selection->speak_input_index, 1);
    const auto ready = [](const char* name) { return w().state_holder(name)->property(name).toBool(); };
    for (const char* name : {"speak_input_ready", "voice_output_ready", "active_speak_input_ready", "active_voice_output_ready"})
        EXPECT_FALSE(ready(name)) << name;
    // The bus was available before, and its entry is not removed: it stays in the list with a
    // not-ready suffix, so index 1 goes on meaning the same source.
    EXPECT_EQ(rows("listen_sources"), (QStringList{QStringLiteral("关闭"), QStringLiteral("会议扬声器 · Hi-Fi Cable（未就绪）")}));
    EXPECT_EQ(rows("speak_input_devices"), (QStringList{QStringLiteral("关闭"), QStringLiteral("Desk mic")}));
    EXPECT_EQ(text("audio_refresh_text"), QStringLiteral("检测失败: 无法连接声音服务（PulseAudio），请确认它正在运行"));
    EXPECT_EQ(text("audio_status_text"), QStringLiteral("无法连接声音服务（PulseAudio），请确认它正在运行"));
    // Neither cable can be called ready while nothing could be asked.
    for (const char* name : {"virtual_driver_status_text", "hifi_cable_status_text"}) EXPECT_EQ(text(name), QStringLiteral("待就绪")) << name;
    EXPECT_EQ(text("hifi_cable_detail_text"), QStringLiteral("无法连接声音服务（PulseAudio），请确认它正在运行"));
    EXPECT_FALSE(w().state_holder("virtual_driver_ready")->property("virtual_driver_ready").toBool());
    EXPECT_FALSE(w().get_hifi_cable_ready());
    // Not known to be missing either: the console and the sidebar read not ready, offering no install.
    const auto unchecked = [] { return w().state_holder("cables_unchecked")->property("cables_unchecked").toBool(); };
    // A third state beside ready and not installed. With the ready flags alone, a scan that failed
    // would look the same as a cable known to be absent.
    EXPECT_TRUE(unchecked());
    w().set_english_ui(true);
    // No scan runs between the switch and this check: the lines already shown change with the
    // language.
    EXPECT_EQ(text("audio_refresh_text"),
              QStringLiteral("Detection failed: Cannot reach the sound server (PulseAudio); check that it is running"));
    EXPECT_EQ(text("hifi_cable_status_text"), QStringLiteral("Not ready"));
    EXPECT_EQ(text("virtual_driver_detail_text"), QStringLiteral("Cannot reach the sound server (PulseAudio); check that it is running"));
    w().set_english_ui(false);

    *failing = false;
    // The scan that works finds no cable: the routes that named one would be an error of their own.
    audio_setup::lock_settings(shared)->windows_audio = {};
    const auto serial = catalog->request();
    // Two conditions: the serial shows that this request is the latest, and the empty line that
    // its result has been taken in. The failure above filled the line, so it is not empty
    // beforehand.
    ASSERT_TRUE(take_in_catalog_until(timers, [&] { return catalog->serial() == serial && text("audio_refresh_text").isEmpty(); }));
    EXPECT_EQ(text("audio_status_text"), QString());
    EXPECT_EQ(text("session_error_text"), QString());
    // While nothing could be asked this read 待就绪; a scan that answers with an empty detection
    // makes it 未安装.
    EXPECT_EQ(text("hifi_cable_status_text"), QStringLiteral("未安装")) << "what the scan found";
    EXPECT_FALSE(unchecked());
    // The server's microphone is there again, and ready.
    EXPECT_EQ(selection->speak_input_index, 1);
    EXPECT_TRUE(ready("speak_input_ready"));
    EXPECT_TRUE(ready("active_speak_input_ready"));
}

// The failed scan's line goes with the next scan that works; a line of something else stays.
TEST_F(DeviceTimersTest, AScanThatWorksClearsOnlyTheFailedScansLine) {
    // The cause in shown_for decides, not the words: a line put up for the audio scan goes and one
    // put up for the voice output stays, though the scan succeeds in both rounds.
    const struct {
        const char* name;
        QString before;
        ui::FailureCause shown_for;
        QString after;
    } cases[] = {
        {"the failed scan's line", QStringLiteral("刷新音频来源失败，保留原选择：audio host exited with status 3"),
         ui::FailureCause::AudioScan, QString()},
        {"another device's line", QStringLiteral("译语输出不可用：设备未连接"), ui::FailureCause::VoiceOutput,
         QStringLiteral("译语输出不可用：设备未连接")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        catalog = *wiring::AudioCatalog::spawn(fake_devices(false));
        wiring::DeviceTimers timers(deps());
        w().session_controller().show_failure(c.before, c.shown_for);
        const auto serial = catalog->request();
        // The list size is part of the condition because the serial already matches once the
        // request is made; two microphones, off and Desk mic, are there only after the result was
        // taken in.
        ASSERT_TRUE(take_in_catalog_until(timers, [&] { return catalog->serial() == serial && !w().get_audio_refreshing() &&
                                                    selection->microphones.size() == 2; }));
        EXPECT_EQ(text("session_error_text"), c.after);
        catalog.reset();
        // Emptied for the next round; two entries left over would meet that part of the wait
        // before the new result came.
        selection->microphones.clear();
    }
}

TEST_F(DeviceTimersTest, AFreshCatalogFillsThePickersListsEachSourceOnceAndMovesAChangedMicrophone) {
    auto sources = fake_devices(false);
    // The process list brings off and system itself, so three entries in and three rows out show
    // that the timers add no second copy of either.
    sources.processes = [] {
        return Result<std::vector<devices::ListenSource>, Error>(std::vector{
            devices::ListenSource::off(), devices::ListenSource::system(),
            devices::ListenSource::process(7, "/usr/bin/zoom", "Zoom", 42)});
    };
    catalog = *wiring::AudioCatalog::spawn(sources);
    // The follower's opener only records: the catalog decides what it is asked for.
    auto [tx, rx] = async::make_channel<audio::CaptureBlock>(4);
    // Opening fails each time, so no real device is needed. What counts is the key the follower
    // was asked for, which status() reports as its selection.
    auto follower = devices::MicrophoneFollower::spawn(
        tx, [](const std::string& key, devices::MicrophoneCaptureConsumer) -> Result<audio::AudioStream, Error> {
            return Err(Error(ErrorCode::Devices, "no device " + key));
        });
    ASSERT_TRUE(follower);
    auto d = deps();
    d.microphone = *follower;
    wiring::DeviceTimers timers(d);

    struct Case {
        const char* name;
        bool active;
        std::optional<std::string> follower_key;
        const char* status;
    };
    // Both rounds first ask the follower for uid:earlier, so the expected key has to come from the
    // scan. At rest the follower is released and has no key; in a session the default capture
    // device mic-1 becomes uid:mic-1.
    for (const auto& c : {Case{"idle: the microphone is released", false, std::nullopt, "音频设备已刷新"},
                          Case{"running: the new microphone is opened", true, "uid:mic-1", "正在连接所选麦克风"}}) {
        SCOPED_TRACE(c.name);
        *selection = actions::AudioSelection{};
        (void)(*follower)->send_command(std::string("uid:earlier"));
        w().set_session_active(c.active);
        vokari::ui::show_session_phase(w(), vokari::ui::SessionPhase::Idle);
        // Cleared first so that a filled list can only be this scan's result; several tests below
        // wait for the same sign.
        w().set_speak_input_devices({});
        catalog->request();
        ASSERT_TRUE(take_in_catalog_until(timers, [] { return !rows("speak_input_devices").isEmpty(); }));
        EXPECT_EQ(rows("speak_input_devices"), (QStringList{QStringLiteral("关闭"), QStringLiteral("Desk mic")}));
        EXPECT_EQ(rows("listen_sources").size(), 3) << "off, system and the process, each once";
        EXPECT_EQ(selection->listen_sources.size(), 3u);
        EXPECT_EQ(rows("voice_output_devices").size(), 1);
        EXPECT_EQ((*follower)->status().selection, c.follower_key);
        // At rest a listed microphone is ready by being there. In a session readiness has to come
        // from the follower, and its opener never succeeds here.
        EXPECT_EQ(selection->speak_input_ready, !c.active);
        EXPECT_EQ(rows("speak_input_devices").value(selection->speak_input_index), QStringLiteral("Desk mic"));
        EXPECT_EQ(w().session_controller().status_text(), QString::fromUtf8(c.status));
    }
    w().set_session_active(false);
}

// The stop a voice change sends releases the devices and sets off a scan nobody asked for: the
// notice that asks for a restart stays; any other idle line gives way to the scan's.
TEST_F(DeviceTimersTest, AScanAfterAVoiceChangeLeavesItsNoticeOnTheStatusLine) {
    catalog = *wiring::AudioCatalog::spawn(fake_devices(false));
    wiring::DeviceTimers timers(deps());
    w().set_session_active(false);
    // The first line asks for a restart and is expected back unchanged; the other two, a refresh
    // in progress and a plain ready line, are both replaced by the scan's own.
    for (const auto& [before, after] : {std::pair{actions::voice_changed_notice(), actions::voice_changed_notice()},
                                        std::pair{QStringLiteral("正在刷新音频设备"), QStringLiteral("音频设备已刷新")},
                                        std::pair{QStringLiteral("准备就绪"), QStringLiteral("音频设备已刷新")}}) {
        SCOPED_TRACE(before.toStdString());
        // The filled list is the sign the wait below looks for, since the line under test cannot
        // serve as one: in the first case it does not change.
        selection->microphones.clear();
        vokari::ui::show_session_notice(w(), before);
        catalog->request();
        ASSERT_TRUE(take_in_catalog_until(timers, [&] { return !selection->microphones.empty(); }));
        EXPECT_EQ(w().session_controller().status_text(), after);
    }
}

// The microphone a session speaks through goes away (the automatic choice falls to off): the user
// is told. With the other side translated the session goes on for it with a notice; with
// nothing left to translate it ends as a device failure naming the microphone.
TEST_F(DeviceTimersTest, AMicrophoneLostDuringASessionIsTold) {
    auto sources = fake_devices(false);
    // The scan finds nothing but off, and there is no default capture device. The microphone at
    // index 1, which each round puts in place by hand, is therefore gone as soon as the result is
    // taken in.
    sources.microphones = [] {
        return Result<std::vector<devices::DeviceChoice>, Error>(std::vector{devices::DeviceChoice::off()});
    };
    sources.default_capture = [] { return std::optional<std::string>(); };
    catalog = *wiring::AudioCatalog::spawn(sources);
    auto settings = make_shared_settings(Settings{});
    auto d = deps();
    d.settings = settings;
    wiring::DeviceTimers timers(d);
    // A hand-chosen microphone stays chosen as a disconnected entry with the same key: it is
    // lost all the same.
    const struct {
        const char* name;
        const char* mic_source;
        bool listen_running;
        bool active_after;
        const char* status;
    } cases[] = {
        {"the other side goes on", "default", true, true, "部分翻译不可用，另一方向继续运行"},
        {"nothing left to translate", "default", false, false, nullptr},
        {"chosen, the other side goes on", "uid:mic-1", true, true, "部分翻译不可用，另一方向继续运行"},
        {"chosen, nothing left to translate", "uid:mic-1", false, false, nullptr},
    };
    // The source "default" leaves the choice to the program, while uid:mic-1 names one device. A
    // null status marks the rounds in which the session ends; there the status line and the toast
    // are not compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The timers hold this same settings object, so the new choice is in force for the scan
        // requested below.
        settings->lock()->mic_source = MicChoice::from_key(c.mic_source);
        *selection = actions::AudioSelection{};
        selection->microphones = {devices::DeviceChoice::off(), devices::DeviceChoice::device("mic-1", "Desk mic")};
        selection->speak_input_index = 1;
        // Listen source and voice output go up and down together: with both ready the other
        // direction is still there to translate, with neither the session has nothing to go on
        // for.
        selection->listen_source_ready = selection->voice_output_ready = c.listen_running;
        stops = 0;
        // Takes back what the round before left, the noted failure line and the stopped notice, so
        // that the checks read this round's.
        w().session_controller().note_failure_shown(QString());
        w().set_session_stopped_visible(false);
        w().set_session_active(true);
        vokari::ui::show_session_phase(w(), vokari::ui::SessionPhase::Live);
        w().set_speak_input_devices({});
        catalog->request();
        ASSERT_TRUE(take_in_catalog_until(timers, [] { return !rows("speak_input_devices").isEmpty(); }));
        EXPECT_EQ(w().get_session_error_text(), QStringLiteral("所选麦克风不可用：设备未连接 · Desk mic"));
        EXPECT_EQ(w().get_session_active(), c.active_after);
        // The session ends through stop_translation, called once; where it goes on, the callback
        // must not be called at all.
        EXPECT_EQ(stops, c.active_after ? 0 : 1);
        if (c.status) {
            EXPECT_EQ(w().session_controller().status_text(), QString::fromUtf8(c.status));
            EXPECT_EQ(w().get_toast_text(), QString::fromUtf8(c.status)) << "no screen shows the status line under a session";
        }
        // Named when the session starts again without it.
        EXPECT_EQ(selection->lost_microphone, "Desk mic");
        EXPECT_EQ(w().state_holder("session_stopped_visible")->property("session_stopped_visible").toBool(), !c.active_after);
        // The advice is read only where the session ended. In the third round, which goes on, the
        // property could still hold the cause from the second.
        if (!c.active_after) {
            EXPECT_EQ(w().state_holder("session_stopped_advice")->property("session_stopped_advice").value<ui::StopCause>(),
                      ui::StopCause::CauseDevices);
        }
    }
    // The prefix and the device state turn into English while the device's own name passes through
    // unchanged, so a line that contains a name can still be translated.
    EXPECT_EQ(runtime_text::translate_runtime_text("所选麦克风不可用：设备未连接 · Desk mic", true),
              "Selected microphone unavailable: Device disconnected · Desk mic");
    w().set_session_active(false);
}

// A chosen microphone that goes away stays chosen and is named as it was, as a gone output is: by
// its name, not its id, in the window's language; one never seen is named by its id.
TEST_F(DeviceTimersTest, AChosenMicrophoneThatWentAwayIsListedByTheNameItHad) {
    auto present = std::make_shared<std::atomic<bool>>(true);
    auto sources = fake_devices(false);
    sources.microphones = [present] {
        std::vector<devices::DeviceChoice> list{devices::DeviceChoice::off()};
        if (*present) list.push_back(devices::DeviceChoice::device("mic-1", "Desk mic"));
        return Result<std::vector<devices::DeviceChoice>, Error>(std::move(list));
    };
    // Without a default capture device nothing but the saved id can choose the microphone.
    sources.default_capture = [] { return std::optional<std::string>(); };
    catalog = *wiring::AudioCatalog::spawn(sources);
    auto settings = make_shared_settings(Settings{});
    settings->lock()->mic_source = MicChoice::id("mic-1");
    auto d = deps();
    d.settings = settings;
    wiring::DeviceTimers timers(d);
    // The language is set before the request because the disconnected label is expected in the
    // language the window has as the scan is taken in. Returns false when no list arrives in time.
    const auto scan = [&](bool english) {
        w().set_english_ui(english);
        w().set_speak_input_devices({});
        catalog->request();
        return take_in_catalog_until(timers, [] { return !rows("speak_input_devices").isEmpty(); });
    };
    // This scan, with the microphone still there, is what links mic-1 to Desk mic. mic-9 is never
    // listed, so its disconnected entry can show only the id.
    ASSERT_TRUE(scan(false));
    EXPECT_EQ(rows("speak_input_devices"), (QStringList{QStringLiteral("关闭"), QStringLiteral("Desk mic")}));
    *present = false;
    const struct {
        const char* mic_source;
        bool english;
        QStringList shown;
    } cases[] = {
        {"uid:mic-1", false, {QStringLiteral("关闭"), QStringLiteral("设备未连接 · Desk mic")}},
        {"uid:mic-1", true, {QStringLiteral("Off"), QStringLiteral("Device disconnected · Desk mic")}},
        {"uid:mic-9", false, {QStringLiteral("关闭"), QStringLiteral("设备未连接 · mic-9")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mic_source) + (c.english ? " en" : " zh"));
        settings->lock()->mic_source = MicChoice::from_key(c.mic_source);
        ASSERT_TRUE(scan(c.english));
        EXPECT_EQ(rows("speak_input_devices"), c.shown);
        // Off takes index 0 and the disconnected entry index 1, so the list and the saved key go
        // on pointing at the same device instead of falling back to off.
        EXPECT_EQ(selection->speak_input_index, 1) << "the gone microphone stays chosen";
        EXPECT_EQ(devices::mic_choice(selection->chosen_microphone()).key(), c.mic_source);
    }
    w().set_english_ui(false);
}

// A chosen device the scan no longer finds keeps its key: its ready mark still goes in the same
// round as its label turns to "disconnected", and the microphone's comes back with it.
TEST_F(DeviceTimersTest, AGoneDevicesMarkChangesWithItsLabel) {
    auto present = std::make_shared<std::atomic<bool>>(true);
    auto sources = fake_devices(false);
    sources.microphones = [present] {
        std::vector<devices::DeviceChoice> list{devices::DeviceChoice::off()};
        if (*present) list.push_back(devices::DeviceChoice::device("mic-1", "Test Microphone"));
        return Result<std::vector<devices::DeviceChoice>, Error>(std::move(list));
    };
    sources.default_capture = [] { return std::optional<std::string>(); };
    // The same flag controls the microphone and the headset, so a step takes both away or brings
    // both back in a single scan.
    sources.outputs = [present] {
        std::vector<devices::DeviceEntry> list;
        if (*present) list.push_back(devices::DeviceEntry{"hp", "Headset B", "hp", 48000});
        return Result<std::vector<devices::DeviceEntry>, Error>(std::move(list));
    };
    catalog = *wiring::AudioCatalog::spawn(sources);
    auto settings = make_shared_settings(Settings{});
    settings->lock()->mic_source = MicChoice::id("mic-1");
    settings->lock()->listen_output = "uid:hp";
    auto d = deps();
    d.settings = settings;
    wiring::DeviceTimers timers(d);
    const auto shown = [](const char* list, const char* index) {
        const QStringList rows = w().state_holder(list)->property(list).toStringList();
        const int i = w().state_holder(index)->property(index).toInt();
        // An index outside the list gives an empty string, which fails the comparison with the
        // expected name instead of reading past the end.
        return i >= 0 && i < rows.size() ? rows[i] : QString();
    };
    const struct {
        const char* name;
        bool present;
        const char* microphone;
        bool microphone_ready;
        const char* output;
    } steps[] = {
        {"both there", true, "Test Microphone", true, "Headset B"},
        {"both gone", false, "设备未连接 · Test Microphone", false, "设备未连接 · Headset B"},
        {"both back", true, "Test Microphone", true, "Headset B"},
    };
    // The steps run in order on one catalog and one set of timers: the second needs the names the
    // first scan brought, and the third needs the disconnected state before it.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        *present = step.present;
        // The output follower would say it is ready: only the scan may take that back.
        selection->voice_output_ready = true;
        w().set_speak_input_devices({});
        catalog->request();
        ASSERT_TRUE(take_in_catalog_until(timers, [] { return !rows("speak_input_devices").isEmpty(); }));
        EXPECT_EQ(shown("speak_input_devices", "speak_input_index"), QString::fromUtf8(step.microphone));
        // No session is running, so the microphone's mark follows the list: true, false and true
        // again over the three steps.
        EXPECT_EQ(prop("speak_input_ready").toBool(), step.microphone_ready);
        EXPECT_EQ(shown("voice_output_devices", "voice_output_index"), QString::fromUtf8(step.output));
        // Not compared when the headset is there: its readiness then belongs to the output
        // follower, and this test runs without one.
        if (!step.present) EXPECT_FALSE(prop("voice_output_ready").toBool()) << "a ready mark beside a gone output";
    }
}

// Every start click runs a scan: the meeting bus a scan found stays capturable through the next.
TEST_F(DeviceTimersTest, TwoScansInARowKeepTheMeetingBusAvailable) {
    struct Case {
        const char* name;
        bool listed_by_host;      // the process list names the bus
        bool found_by_detection;  // the detection found the Hi-Fi Cable's listen route
        bool available;
    };
    for (const auto& c : {Case{"listed by the audio host", true, false, true},
                          Case{"found by the cable detection", false, true, true},
                          Case{"neither: not capturable", false, false, false}}) {
        SCOPED_TRACE(c.name);
        auto sources = fake_devices(false);
        sources.processes = [listed = c.listed_by_host] {
            std::vector<devices::ListenSource> found{devices::ListenSource::off(), devices::ListenSource::system()};
            // Goes in at index 1, right after off, so the list reads off, meeting bus, system.
            if (listed) found.insert(found.begin() + 1, devices::ListenSource::meeting_bus());
            return Result<std::vector<devices::ListenSource>, Error>(found);
        };
        sources.cables = [found = c.found_by_detection] {
            cables::CableDetection detection;
            if (found) {
                // An empty detection has no listen route; naming both of its ends is what makes
                // the bus available in the second case, where the process list does not mention
                // it.
                detection.routes.listen_render_id = "hifi-render";
                detection.routes.listen_capture_id = "hifi-capture";
            }
            return Result<cables::CableDetection, Error>(detection);
        };
        catalog = *wiring::AudioCatalog::spawn(sources);
        *selection = actions::AudioSelection{};
        auto d = deps();
        // Reports a successful write at once, so the routes of a changed detection do not stay
        // waiting for their write to end.
        d.save = [](const Settings&, audio_setup::SaveOutcome then) { then({}); };
        wiring::DeviceTimers timers(d);
        // The selection is not reset between the two scans: the second starts from the
        // availability the first worked out, and that is where it could be lost.
        for (int scan = 1; scan <= 2; ++scan) {
            SCOPED_TRACE(scan);
            w().set_listen_sources({});
            catalog->request();
            ASSERT_TRUE(take_in_catalog_until(timers, [] { return !rows("listen_sources").isEmpty(); }));
            EXPECT_EQ(selection->meeting_bus_available, c.available);
            const auto listed = rows("listen_sources");
            EXPECT_EQ(listed.contains(QStringLiteral("会议扬声器 · Hi-Fi Cable（推荐）")), c.available) << listed.join('|').toStdString();
            EXPECT_FALSE(listed.contains(QStringLiteral("会议扬声器 · Hi-Fi Cable（未就绪）")));
            // contains() would also hold for a doubled entry; the count rules that out.
            EXPECT_EQ(listed.count(QStringLiteral("会议扬声器 · Hi-Fi Cable（推荐）")), c.available ? 1 : 0) << "listed once";
        }
    }
    // Published routes outlive the timers that published them, so they are emptied here for the
    // tests that follow.
    ASSERT_TRUE(cables::publish_routes({}).has_value());
}

// News of the sound server's devices asks for a scan, with nobody at the audio page. A
// detection's line under the Hi-Fi card tells what that detection found: a later scan that finds
// the cable otherwise takes the line away; one that finds it the same leaves it.
TEST_F(DeviceTimersTest, DeviceNewsScansAndADetectionsLineGoesOnceTheHifiCableIsFoundOtherwise) {
    using Kind = cables::CableState::Kind;
    struct Case {
        const char* name;
        Kind later;
        bool line_stays;
    };
    for (const auto& c : {Case{"the cable came back", Kind::Ready, false}, Case{"still not installed", Kind::NotInstalled, true}}) {
        SCOPED_TRACE(c.name);
        auto found = std::make_shared<std::atomic<Kind>>(Kind::NotInstalled);
        auto sources = fake_devices(false);
        sources.cables = [found] {
            cables::CableDetection detection;
            // This cable is ready in both rounds, so a changed answer can come only from the Hi-Fi
            // one.
            detection.vbcable = cables::CableState::of(Kind::Ready);
            detection.hifi = cables::CableState::of(found->load());
            return Result<cables::CableDetection, Error>(detection);
        };
        catalog = *wiring::AudioCatalog::spawn(sources);
        auto d = deps();
        d.save = [](const Settings&, audio_setup::SaveOutcome then) { then({}); };
        std::function<void()> news;
        // Keeps the callback for the test to call in place of a real watch; there is nothing to
        // hold on to, hence the null handle. news is declared before the timers and so outlives
        // them.
        d.watch_devices = [&news](std::function<void()> told) {
            news = std::move(told);
            return std::shared_ptr<void>();
        };
        wiring::DeviceTimers timers(d);
        // The watch is set up by the constructor, so the callback is there before a scan has been
        // asked for.
        ASSERT_TRUE(news);

        // "Detect again" on the audio page, with the cable gone.
        w().devices_controller().await_refresh_answer();
        catalog->request();
        // The controller drops its request flag once the scan has answered it, which is the moment
        // the line can be read.
        ASSERT_TRUE(take_in_catalog_until(timers, [] { return !w().devices_controller().audio_refresh_requested(); }));
        const QString line = text("audio_refresh_text");
        EXPECT_TRUE(line.startsWith(QStringLiteral("检测完成 · "))) << line.toStdString();
        EXPECT_FALSE(w().get_hifi_cable_ready());

        found->store(c.later);
        const auto serial = catalog->serial();
        w().set_audio_refreshing(true);  // cleared by the scan's result
        // The call itself makes the request, so the serial is one higher as soon as it returns.
        // The user waits for no answer this time, so this scan brings no detection line of its
        // own.
        news();
        EXPECT_EQ(catalog->serial(), serial + 1);
        ASSERT_TRUE(take_in_catalog_until(timers, [] { return !w().get_audio_refreshing(); }));
        EXPECT_EQ(w().get_hifi_cable_ready(), c.later == Kind::Ready);
        // Ready differs from the NotInstalled the line was written for, so the line goes;
        // NotInstalled a second time agrees with it, and the very same text is still there.
        EXPECT_EQ(text("audio_refresh_text"), c.line_stays ? line : QString());
        catalog.reset();
    }
}

TEST_F(DeviceTimersTest, TheHandlersPickFromTheListsTheCatalogJustBrought) {
    // One audio record: a handler acting right after a catalog, before any other timer ran, picks
    // from the new lists, and the device timers judge the routes by that pick.
    catalog = *wiring::AudioCatalog::spawn(fake_devices(false));
    auto settings = make_shared_settings(Settings{});
    auto d = deps();
    d.settings = settings;
    wiring::DeviceTimers timers(d);
    // The context and the timers share one settings object and one selection, so a pick made by
    // the handler is at once what the timers see.
    actions::HandlerContext ctx;
    ctx.settings = settings;
    ctx.audio = selection;
    ctx.settings_file = nullptr;
    w().set_session_active(false);
    w().set_speak_input_devices({});
    catalog->request();
    ASSERT_TRUE(take_in_catalog_until(timers, [] { return !rows("speak_input_devices").isEmpty(); }));
    ASSERT_EQ(selection->speak_input_index, 1) << "the default capture device";

    // Row 0 is off. The pick has to agree in three places: the index, the saved choice and the
    // label shown at that index.
    actions::select_speak_input(w(), ctx, 0);
    EXPECT_EQ(selection->speak_input_index, 0);
    EXPECT_EQ(settings->lock()->mic_source, MicChoice::off());
    EXPECT_EQ(settings->lock()->mic_source.key(), "off");
    EXPECT_EQ(rows("speak_input_devices").value(selection->speak_input_index),
              QString::fromStdString(devices::device_choice_label(devices::DeviceChoice::off())));
    // With off chosen there is no microphone to be ready, so the mark is false after the
    // followers' round, which leaves the index alone.
    timers.take_in_follower_news();
    EXPECT_FALSE(selection->speak_input_ready);
    EXPECT_EQ(selection->speak_input_index, 0) << "the followers' round keeps the handler's pick";
}

TEST_F(DeviceTimersTest, TheRoutesOfAChangedDetectionArePublishedOnlyOnceTheirWriteEnded) {
    auto sources = fake_devices(false);
    sources.cables = [] {
        cables::CableDetection found;
        found.routes.speak_render_id = "vb-out";
        found.routes.speak_capture_id = "vb-in";
        return Result<cables::CableDetection, Error>(found);
    };
    catalog = *wiring::AudioCatalog::spawn(sources);
    // The writer's stand-in keeps each hand-over; the test ends the writes.
    std::vector<Settings> handed;
    std::vector<audio_setup::SaveOutcome> outcomes;
    auto d = deps();
    d.save = [&](const Settings& s, audio_setup::SaveOutcome then) {
        handed.push_back(s);
        outcomes.push_back(std::move(then));
    };
    wiring::DeviceTimers timers(d);
    // Begins without published routes; otherwise the check that nothing is published before the
    // write ends could meet routes from an earlier test.
    ASSERT_TRUE(cables::publish_routes({}).has_value());

    struct Case {
        const char* name;
        std::optional<std::string> failure;
        bool published;
    };
    for (const auto& c : {Case{"a failed write publishes nothing and says why", "disk full", false},
                          Case{"a written one publishes its routes", std::nullopt, true}}) {
        SCOPED_TRACE(c.name);
        w().set_session_error_text(QString());
        // Cleared so that the second scan's routes differ from the settings again and are handed
        // to save once more.
        d.settings->lock()->windows_audio = {};
        w().set_speak_input_devices({});
        catalog->request();
        ASSERT_TRUE(take_in_catalog_until(timers, [] { return !rows("speak_input_devices").isEmpty(); }));
        ASSERT_FALSE(handed.empty());
        EXPECT_EQ(handed.back().windows_audio.speak_render_id, "vb-out");
        EXPECT_FALSE(cables::current_routes().has_value()) << "nothing is published before the write ends";
        // Ends the write from the test: an error status with the round's reason, or an empty
        // status for success. The effect is checked right after, with no turn of the event loop in
        // between.
        outcomes.back()(c.failure ? audio_setup::SaveStatus(settings::settings_not_written(*c.failure))
                                  : audio_setup::SaveStatus{});
        EXPECT_EQ(cables::current_routes().has_value(), c.published);
        EXPECT_EQ(text("session_error_text"), QString::fromStdString(c.failure.value_or("")));
    }
    ASSERT_TRUE(cables::publish_routes({}).has_value());
}

TEST_F(DeviceTimersTest, AStartThatWaitedForTheDevicesGoesAheadOnlyIfNothingChanged) {
    catalog = *wiring::AudioCatalog::spawn(fake_devices(false));
    wiring::DeviceTimers timers(deps());
    struct Case {
        QString route;
        api::ProviderKind provider_now;  // the service choice once the devices are in
        int starts;
        QString status;
    };
    const Settings defaults;
    // The timers' settings are defaults too, so this text matches the description of their
    // settings when the devices are in.
    const QString unchanged = QString::fromStdString(audio_setup::describe_audio_preferences(defaults));
    // Only the first round still matches its attempt and starts. A changed route starts nothing
    // and asks for a new start; a changed provider starts nothing and leaves the scan's own line.
    for (const auto& c : {Case{unchanged, api::ProviderKind::Doubao, 1, QStringLiteral("正在连接")},
                          Case{QStringLiteral("something else"), api::ProviderKind::Doubao, 0,
                               QStringLiteral("声音设置已更改，请重新开始")},
                          Case{unchanged, api::ProviderKind::Qwen, 0, QStringLiteral("音频设备已刷新")}}) {
        starts = 0;
        w().set_session_active(false);
        w().set_signed_in(true);
        w().set_session_mode(ui::SessionMode::Meeting);
        provider->set(api::ProviderKind::Doubao);
        *attempt = {api::ProviderKind::Doubao, w().get_access_mode() == ui::AccessMode::Managed, c.route.toStdString()};
        // The attempt above recorded the old provider; this sets the choice in force by the time
        // the scan lands. It must come after the recording, or the two would agree in the third
        // round as well.
        provider->set(c.provider_now);
        // Holds the start back until a catalog arrives. The timers take it down whether or not the
        // start goes ahead, so it also serves as the sign to wait for.
        attempt->waits_for_devices = true;
        w().set_audio_preparing(true);
        const auto serial = catalog->request();
        ASSERT_TRUE(take_in_catalog_until(timers, [&] { return !attempt->waits_for_devices; })) << serial;
        EXPECT_EQ(starts, c.starts) << c.route.toStdString();
        EXPECT_EQ(w().session_controller().status_text(), c.status);
        EXPECT_FALSE(w().get_audio_preparing());
    }
    EXPECT_EQ(selection->microphones.size(), 2u);
    EXPECT_EQ(selection->speak_input_index, 1);  // "default" is the default capture device

    // A preparation cancelled before its scan landed starts nothing and says nothing of it.
    starts = 0;
    w().set_audio_preparing(false);
    attempt->waits_for_devices = true;
    // This part does not wait for the attempt's flag to fall; the list filling up again shows that
    // the result was taken in.
    selection->microphones.clear();
    catalog->request();
    ASSERT_TRUE(take_in_catalog_until(timers, [&] { return !selection->microphones.empty(); }));
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(w().get_session_active());
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("音频设备已刷新"));
    w().set_signed_in(false);
    w().set_session_active(false);
}

TEST_F(DeviceTimersTest, AListenSourceErrorEndsASessionUnlessItIsTheMeetingBus) {
    struct Case {
        devices::ListenSource chosen;
        int stops;
    };
    // The same failure in both rounds gives the same line and leaves the source not ready; the
    // system source also calls stop_translation, once, while the meeting bus keeps the session.
    for (const auto& c : {Case{devices::ListenSource::system(), 1}, Case{devices::ListenSource::meeting_bus(), 0}}) {
        stops = 0;
        auto started = wiring::ListenSourceControl::start(c.chosen, [](auto) {
            wiring::SourceCapture capture;
            // Refuses the source as soon as it is applied, so the control has a failure to tell
            // without a status function.
            capture.apply = [](std::uint64_t, const devices::ListenSource&) -> Result<bool, Error> {
                return Err(Error(ErrorCode::Devices, "device busy"));
            };
            return capture;
        });
        ASSERT_TRUE(started);
        source = *started;
        selection->listen_sources = {devices::ListenSource::off(), c.chosen};
        selection->listen_source_index = 1;
        w().set_session_active(true);
        wiring::DeviceTimers timers(deps());
        timers.take_in_follower_news();
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(text("session_error_text"), QStringLiteral("对方音频来源不可用：音频设备出错（device busy）"));
        EXPECT_FALSE(selection->listen_source_ready);
        source.reset();
        w().set_session_active(false);
    }
}

// A direction the start armed goes out on its source's own news, once: no timer runs between the
// readiness and the engine's start command, and news after it starts nothing more.
TEST_F(DeviceTimersTest, AnArmedDirectionStartsOnItsSourcesNewsOnce) {
    ASSERT_TRUE(start_reported_meeting_bus());
    // A first report of not ready, made before the timers are built, so that the armed start has
    // something to wait for.
    ASSERT_TRUE(report(std::nullopt, false));
    selection->listen_sources = {devices::ListenSource::off(), devices::ListenSource::meeting_bus()};
    selection->listen_source_index = 1;
    selection->voice_output_ready = true;
    engine::SessionAssembly session{engine::SessionOptions{}};
    // The test holds the receiving end in the engine's place and so sees the commands themselves,
    // not their effects.
    auto commands = session.commands.take_commands();
    actions::HandlerContext ctx;
    ctx.commands = &session.commands;
    ctx.audio = selection;
    ctx.settings_file = nullptr;
    ctx.language_direction->set(api::LanguageDirection::en_zh());
    // Arms the restart with the stop command it belongs to. That stop lands in the same channel
    // and is taken out by the line below, so later reads meet only what follows.
    ctx.listen_restart = {true, session.commands.stop(engine::kListen)};
    (void)commands.try_receive();
    auto d = deps();
    // Called once the timers have taken in the routes; this is how the source's news leads to the
    // start command without a timer. ctx is declared before the timers, so the reference holds for
    // their lifetime.
    d.routes_taken_in = [&ctx] { actions::consume_restarts(w().as_weak(), ctx); };
    w().set_session_active(true);
    wiring::DeviceTimers timers(d);
    // Runs the queued events and then empties the channel, counting listen starts and dropping
    // other commands. Reading removes them, so the caller has to add up the results.
    const auto starts_sent = [&] {
        QCoreApplication::processEvents();
        int sent = 0;
        while (auto c = commands.try_receive()) sent += c->start && c->direction == engine::kListen ? 1 : 0;
        return sent;
    };
    EXPECT_EQ(starts_sent(), 0) << "not before the source is ready";
    EXPECT_TRUE(ctx.listen_restart.pending);

    ASSERT_TRUE(report(std::nullopt, true));
    int sent = 0;
    ASSERT_TRUE(test::eventually([&] {
        sent += starts_sent();
        return sent > 0;
    }));
    EXPECT_FALSE(ctx.listen_restart.pending);
    // Readiness is lost and comes back. The restart is no longer pending, so this second ready
    // must not send another start.
    ASSERT_TRUE(report(Error(ErrorCode::AudioStream, "stream lost"), false));
    ASSERT_TRUE(report(std::nullopt, true));
    // Goes on counting while it waits for the source to be ready again; a start sent in that time
    // would raise sent to 2.
    EXPECT_TRUE(test::eventually([&] {
        sent += starts_sent();
        return selection->listen_source_ready;
    }));
    EXPECT_EQ(sent, 1);
    source.reset();
    w().set_session_active(false);
}

// What the line says of a source that would not start is the failure's code's to pick: a failure
// whose words read like the cable check's is still the plain failure.
TEST_F(DeviceTimersTest, AListenSourceFailureIsToldByItsCode) {
    struct Case {
        Error error;
        QString line;
    };
    // The first code has a fixed sentence, and the error's own words are left out. The second
    // error's words read like that sentence, but its code is the general device one, so they
    // appear in brackets after the general text.
    const Case cases[] = {
        {Error(ErrorCode::VirtualCablesRequired, "two cables needed"),
         QStringLiteral("对方音频来源不可用：请配置两条独立的 Windows 虚拟线缆")},
        {Error(ErrorCode::Devices, "Windows virtual audio requires two separate cables"),
         QStringLiteral("对方音频来源不可用：音频设备出错（Windows virtual audio requires two separate cables）")},
    };
    for (const auto& c : cases) {
        auto started = wiring::ListenSourceControl::start(devices::ListenSource::meeting_bus(), [&](auto) {
            wiring::SourceCapture capture;
            capture.apply = [error = c.error](std::uint64_t, const devices::ListenSource&) -> Result<bool, Error> {
                return Err(error);
            };
            return capture;
        });
        ASSERT_TRUE(started);
        source = *started;
        selection->listen_sources = {devices::ListenSource::off(), devices::ListenSource::meeting_bus()};
        selection->listen_source_index = 1;
        w().set_session_active(true);
        wiring::DeviceTimers timers(deps());
        timers.take_in_follower_news();
        EXPECT_EQ(text("session_error_text"), c.line) << c.error.kind;
        source.reset();
        w().set_session_active(false);
    }
}

// The meeting bus that failed during a session and came back says so; a first ready does not.
TEST_F(DeviceTimersTest, AListenSourceThatRecoversDuringASessionSaysSo) {
    ASSERT_TRUE(start_reported_meeting_bus());
    selection->listen_sources = {devices::ListenSource::off(), devices::ListenSource::meeting_bus()};
    selection->listen_source_index = 1;
    w().set_session_active(true);
    vokari::ui::show_session_phase(w(), vokari::ui::SessionPhase::Idle);
    wiring::DeviceTimers timers(deps());
    // Takes in the source's first state, ready and with no report so far; the later loss and
    // return are changes from it.
    timers.take_in_follower_news();
    EXPECT_NE(w().session_controller().status_text(), QStringLiteral("会议音频已恢复")) << "ready from the start is no recovery";
    ASSERT_TRUE(report(Error(ErrorCode::AudioStream, "stream lost"), false));
    // The loss is taken in before the source recovers, since the recovery message and the removal
    // of the line both refer to it.
    timers.take_in_follower_news();
    EXPECT_EQ(text("session_error_text"), QStringLiteral("对方音频来源不可用：音频设备出错（stream lost）"));
    EXPECT_EQ(stops, 0) << "the meeting bus keeps the session";
    ASSERT_TRUE(report(std::nullopt, true));
    timers.take_in_follower_news();
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("会议音频已恢复"));
    EXPECT_EQ(text("session_error_text"), QString()) << "the lost source's line goes once it is back";
    source.reset();
    w().set_session_active(false);
}

// A source whose device went away says which device, by the name it had, in the window's words;
// once it is back the recovery shows where a running session can see it, in the window's language
// at the moment it is read.
TEST_F(DeviceTimersTest, AMissingDeviceIsNamedAndItsReturnIsToldInTheWindowsLanguage) {
    ASSERT_TRUE(start_reported_meeting_bus());
    selection->listen_sources = {devices::ListenSource::off(), devices::ListenSource::meeting_bus()};
    selection->listen_source_index = 1;
    // The error below names its device by this id through about(), and the line is to show the
    // name that belongs to it.
    selection->device_names = {{"hifi_cable_input", "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)"}};
    w().set_session_active(true);
    w().set_toast_text(QString());
    wiring::DeviceTimers timers(deps());
    timers.take_in_follower_news();
    const Error missing =
        Error(ErrorCode::DeviceMissing, "configured Output endpoint hifi_cable_input is unavailable").about("hifi_cable_input");
    ASSERT_TRUE(report(missing, false));
    timers.take_in_follower_news();
    const QString line = text("session_error_text");
    EXPECT_EQ(line, QStringLiteral("对方音频来源不可用：设备未连接 · Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)"));
    // The error's own message contains the id, so this also shows that the message is not put into
    // the line.
    EXPECT_FALSE(line.contains(QStringLiteral("hifi_cable_input")));
    EXPECT_EQ(runtime_text::translate_runtime_text(line.toStdString(), true),
              "Incoming-audio source unavailable: Device disconnected · Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)");

    // Switched between the loss and the return, so the toast appears in English and the switch
    // back below has something to change.
    w().set_english_ui(true);
    ASSERT_TRUE(report(std::nullopt, true));
    timers.take_in_follower_news();
    EXPECT_EQ(text("toast_text"), QStringLiteral("Meeting audio is back"));
    EXPECT_EQ(text("session_error_text"), QString());
    w().set_english_ui(false);
    EXPECT_EQ(text("toast_text"), QStringLiteral("会议音频已恢复")) << "the toast follows the switch";
    w().set_toast_text(QString());
    source.reset();
    w().set_session_active(false);
}

// The listen source's device going and coming back, in a session or not, brings a scan each time,
// so that the lists and the readiness line do not go on describing the cable as it was.
TEST_F(DeviceTimersTest, AListenSourceDeviceThatGoesOrComesBackIsScannedFor) {
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "in a session" : "at rest");
        catalog = *wiring::AudioCatalog::spawn(fake_devices(false));
        ASSERT_TRUE(start_reported_meeting_bus());
        selection->listen_sources = {devices::ListenSource::off(), devices::ListenSource::meeting_bus()};
        selection->listen_source_index = 1;
        w().set_session_active(active);
        wiring::DeviceTimers timers(deps());
        timers.take_in_follower_news();
        // Read after the first round, so that a scan asked for while the timers took in the
        // source's first state is not counted.
        const auto at_start = catalog->serial();
        ASSERT_TRUE(report(Error(ErrorCode::DeviceMissing, "hifi_cable_input is unavailable").about("hifi_cable_input"), false));
        timers.take_in_follower_news();
        const auto after_loss = catalog->serial();
        EXPECT_GT(after_loss, at_start) << "a scan once it went";
        // The error is still there, but nothing about it is new. If a lasting loss asked for a
        // scan at each round, the scans would go on as long as the device stayed away.
        timers.take_in_follower_news();
        EXPECT_EQ(catalog->serial(), after_loss) << "none while nothing changed";
        ASSERT_TRUE(report(std::nullopt, true));
        timers.take_in_follower_news();
        EXPECT_EQ(catalog->serial(), after_loss + 1) << "one more once it is back";
        source.reset();
        catalog.reset();
        w().set_session_active(false);
    }
}

TEST_F(DeviceTimersTest, TheVirtualMicrophoneIsFollowedByItsStatusVersion) {
    audio::VirtualMicStatus status;
    auto d = deps();
    // The status is read through a reference, so assigning to the local is enough to bring the
    // timers news at their next round.
    d.virtual_mic = [&status] { return status; };
    wiring::DeviceTimers timers(d);
    // The third value is the version, 1 here and 2 below. The second counts losses and goes from 0
    // to 1 with the reconnection.
    status = {Error(ErrorCode::AudioStream, "device gone"), 0, 1, 0, false};
    timers.take_in_follower_news();
    EXPECT_EQ(text("session_error_text"), QStringLiteral("虚拟麦克风不可用：音频设备出错（device gone）"));
    EXPECT_TRUE(w().get_virtual_cable_missing());

    status = {std::nullopt, 1, 2, 48000, true};  // reconnected
    timers.take_in_follower_news();
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("虚拟麦克风已恢复"));
    EXPECT_EQ(text("session_error_text"), QString()) << "the lost microphone's line goes once it is back";
    EXPECT_FALSE(w().get_virtual_cable_missing());
    EXPECT_TRUE(selection->virtual_mic_ready);

    // The same version again is not looked at.
    vokari::ui::show_session_phase(w(), vokari::ui::SessionPhase::Idle);
    // The phase was set back to idle just before; a second recovery message would have replaced
    // 空闲.
    timers.take_in_follower_news();
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("空闲"));
}

// The follower publishes the loss, then the missing device, then the device back: the return
// counts as a recovery however the loss was reported (or when the cable was missing at start), its line goes, and the devices are scanned
// again so that what names the cable is what is there now.
TEST_F(DeviceTimersTest, AVirtualMicrophoneBackAfterItsLossWasSeenAloneIsARecovery) {
    const Error gone = Error(ErrorCode::DeviceMissing, "vb_cable_input is unavailable").about("vb_cable_input");
    // The second value counts losses and the third is the version. With loss and back at once no
    // error is ever seen, and the count of 1 alone tells of the loss. With the cable missing from
    // the start the count stays 0, and the earlier error tells of it. With neither, being ready is
    // no recovery.
    const struct {
        const char* name;
        std::vector<audio::VirtualMicStatus> statuses;
        bool recovered;
    } cases[] = {
        {"loss, missing, back",
         {{audio::reconnecting("virtual microphone endpoint lost; reconnecting"), 1, 1, 0, false},
          {gone, 1, 2, 0, false},
          {std::nullopt, 1, 3, 48000, true}},
         true},
        {"loss and back at once", {{std::nullopt, 1, 1, 48000, true}}, true},
        // Missing when the program started: no loss is ever counted, yet the line shown must go.
        {"missing from the start, then there",
         {{gone, 0, 1, 0, false}, {std::nullopt, 0, 2, 48000, true}},
         true},
        {"ready from the start", {{std::nullopt, 0, 1, 48000, true}}, false},
        {"missing, never back", {{gone, 0, 1, 0, false}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        catalog = *wiring::AudioCatalog::spawn(fake_devices(false));
        selection->device_names = {{"vb_cable_input", "CABLE Input (VB-Audio Virtual Cable)"}};
        vokari::ui::show_session_phase(w(), vokari::ui::SessionPhase::Idle);
        w().set_session_error_text(QString());
        audio::VirtualMicStatus status;
        auto d = deps();
        d.virtual_mic = [&status] { return status; };
        wiring::DeviceTimers timers(d);
        // Taken once the timers are up, so a higher serial later comes from the statuses fed in
        // below.
        const auto scans = catalog->serial();
        // One round for each status, so the timers pass through the steps in the order the
        // follower publishes them.
        for (const auto& next : c.statuses) {
            status = next;
            timers.take_in_follower_news();
        }
        EXPECT_EQ(w().session_controller().status_text() == QStringLiteral("虚拟麦克风已恢复"), c.recovered);
        EXPECT_EQ(catalog->serial() > scans, c.recovered) << "a scan once it is back";
        if (c.recovered) {
            EXPECT_EQ(text("session_error_text"), QString());
        }
        // Only the last case ends without the cable. Its line is still there, with the name from
        // device_names in place of the id.
        if (!c.statuses.back().ready) {
            EXPECT_EQ(text("session_error_text"), QStringLiteral("虚拟麦克风不可用：设备未连接 · CABLE Input (VB-Audio Virtual Cable)"));
        }
        catalog.reset();
    }
}

// A virtual microphone gone with its cable, which the scan finds not installed: the line says what
// the console's routes row says, in either order of the fault and the scan, and in English too.
TEST_F(DeviceTimersTest, AVirtualMicrophoneGoneWithItsCableSaysTheCableIsNotInstalled) {
    const struct {
        const char* name;
        bool scan_first;
    } cases[] = {{"the scan first", true}, {"the fault first", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        selection->device_names = {{"vb_cable_input", "CABLE Input (VB-Audio Virtual Cable)"}};
        w().set_session_error_text(QString());
        // No shown detection means that no scan has told of the cables yet; a default
        // CableDetection is a scan that found none installed.
        selection->shown_cables.reset();
        if (c.scan_first) selection->shown_cables = cables::CableDetection{};
        audio::VirtualMicStatus status{
            Error(ErrorCode::DeviceMissing, "vb_cable_input is unavailable").about("vb_cable_input"), 0, 1, 0, false};
        auto d = deps();
        d.virtual_mic = [&status] { return status; };
        wiring::DeviceTimers timers(d);
        timers.take_in_follower_news();
        // Without a scan the line can say only that the device is disconnected. The status keeps
        // version 1 for the second round, so it is the detection that changes the line and not new
        // word from the follower.
        if (!c.scan_first) {
            EXPECT_EQ(text("session_error_text"), QStringLiteral("虚拟麦克风不可用：设备未连接 · CABLE Input (VB-Audio Virtual Cable)"));
            selection->shown_cables = cables::CableDetection{};
            timers.take_in_follower_news();
        }
        const QString line = text("session_error_text");
        EXPECT_EQ(line, QStringLiteral("虚拟麦克风不可用：内置音频组件尚未安装"));
        EXPECT_EQ(runtime_text::translate_runtime_text(line.toStdString(), true),
                  "Virtual microphone unavailable: Bundled audio component is not installed");
        EXPECT_TRUE(w().get_virtual_cable_missing()) << "the routes row reads the same state";
        // Another device's line is left alone.
        w().session_controller().show_failure(QStringLiteral("译语输出不可用：设备未连接"), ui::FailureCause::VoiceOutput);
        timers.take_in_follower_news();
        EXPECT_EQ(text("session_error_text"), QStringLiteral("译语输出不可用：设备未连接"));
    }
    selection->shown_cables.reset();
}

// No speak route yet (the cable missing at start): the reason is the interface's own text and
// names Windows only where Windows holds the cables.
TEST_F(DeviceTimersTest, AnUnconfiguredSpeakCableIsToldInTheWindowsLanguageAndForItsPlatform) {
    const struct {
        platform::Desktop desktop;
        const char* chinese;
        const char* english;
    } cases[] = {
        {platform::Desktop::Linux, "虚拟麦克风不可用：声音服务器中还没有我说方向的虚拟线缆",
         "Virtual microphone unavailable: The sound server has no virtual cable for Speak yet"},
        {platform::Desktop::Windows, "虚拟麦克风不可用：未配置 Windows 我说方向的虚拟线缆",
         "Virtual microphone unavailable: Windows Speak cable is not configured"},
    };
    // Kept to be put back at the end: the loop gives the window the facts of both platforms,
    // whatever system the test runs on.
    const auto facts = w().platform_facts();
    for (const auto& c : cases) {
        w().set_platform_facts(wiring::platform_facts(c.desktop, false));
        // The same code and the same words go in for both platforms, so the two lines differ by
        // the platform facts alone.
        audio::VirtualMicStatus status{
            Error(ErrorCode::CableUnconfigured, std::string(cables::kSpeakCableUnconfigured)).about("speak"), 0, 1, 0, false};
        auto d = deps();
        d.virtual_mic = [&status] { return status; };
        wiring::DeviceTimers timers(d);
        timers.take_in_follower_news();
        const QString line = text("session_error_text");
        EXPECT_EQ(line, QString::fromUtf8(c.chinese));
        EXPECT_EQ(runtime_text::translate_runtime_text(line.toStdString(), true), c.english);
    }
    w().set_platform_facts(facts);
}

// A failed cable install leaves its line until the cable is there; other errors stay.
TEST_F(DeviceTimersTest, AFailedInstallsLineGoesOnceTheCableIsThere) {
    audio::VirtualMicStatus status{Error(ErrorCode::AudioStream, "no cable"), 0, 1, 0, false};
    auto d = deps();
    d.virtual_mic = [&status] { return status; };
    wiring::DeviceTimers timers(d);
    // Tells that an install failed; this flag, not the text, later allows the cable's coming to
    // remove the line.
    selection->cable_install_failed = true;
    w().set_session_error_text(QStringLiteral("虚拟声卡安装失败：驱动安装失败（1），请查看系统提示"));
    timers.take_in_follower_news();
    EXPECT_EQ(text("session_error_text"), QStringLiteral("虚拟麦克风不可用：音频设备出错（no cable）")) << "the follower's own line";
    // Put back by hand because the follower's own line has replaced it; otherwise the next round
    // would say nothing of how an install's line is treated.
    w().set_session_error_text(QStringLiteral("虚拟声卡安装失败：驱动安装失败（1），请查看系统提示"));
    status = {std::nullopt, 0, 2, 48000, true};
    timers.take_in_follower_news();
    EXPECT_FALSE(w().get_virtual_cable_missing());
    EXPECT_EQ(text("session_error_text"), QString());
    EXPECT_FALSE(selection->cable_install_failed);
    // Without a failed install the cable's coming leaves the line alone.
    w().set_session_error_text(QStringLiteral("something else"));
    // A new version with the cable still ready, so the round does look at the status. The flag
    // went down with the cable's coming above, and the unrelated line stays.
    status = {std::nullopt, 0, 3, 48000, true};
    timers.take_in_follower_news();
    EXPECT_EQ(text("session_error_text"), QStringLiteral("something else"));
}

// At rest no timer runs: a catalog reaches the window when it lands. The queue lines are read
// while a session plays, the install watch asks for catalogs while a cable is missing under
// automatic set-up and nothing is being installed.
TEST_F(DeviceTimersTest, AtRestNoTimerRunsAndEachRunsOnlyWhileItsStateLasts) {
    catalog = *wiring::AudioCatalog::spawn(fake_devices(false));
    selection->virtual_mic_ready = true;
    // With the cable there and nothing being installed, the install watch has no reason to run
    // when the timers are built.
    w().set_virtual_cable_missing(false);
    w().set_cable_installing(false);
    wiring::DeviceTimers timers(deps());
    const auto settled = [] { QCoreApplication::processEvents(); };
    using Running = std::vector<std::string>;
    // The timers start and stop in reaction to window changes, in a turn of the event loop, so
    // that turn is run before the names are read. Comparing whole lists also catches a timer too
    // many.
    const auto running_after_turn = [&] {
        settled();
        return timers.running_timers();
    };
    EXPECT_EQ(running_after_turn(), Running{});

    w().set_audio_refreshing(true);
    catalog->request();
    // take_in_catalog() is not called here, unlike in take_in_catalog_until(): the event loop
    // alone has to bring the result to the window.
    ASSERT_TRUE(test::eventually([&] {
        settled();
        return !w().get_audio_refreshing();
    }));
    EXPECT_FALSE(rows("speak_input_devices").isEmpty());
    EXPECT_EQ(running_after_turn(), Running{});

    w().set_session_active(true);
    EXPECT_EQ(running_after_turn(), Running{"queue status"});
    w().set_session_active(false);
    EXPECT_EQ(running_after_turn(), Running{});

    const std::uint64_t serial = catalog->serial();
    w().set_virtual_cable_missing(true);
    EXPECT_EQ(running_after_turn(), Running{"cable install"});
    // Called directly instead of waiting for the timer; one look makes exactly one request.
    timers.look_for_installed_cable();
    EXPECT_EQ(catalog->serial(), serial + 1);
    // The cable is still missing, but an installation under way suspends the watch.
    w().set_cable_installing(true);
    EXPECT_EQ(running_after_turn(), Running{});
    w().set_cable_installing(false);
    w().set_virtual_cable_missing(false);
    EXPECT_EQ(running_after_turn(), Running{});
}

// The queue lines are written in the interface language and shown as written: a language
// switch writes them again in the next turn, whatever the session is doing.
TEST_F(DeviceTimersTest, TheQueueLinesAreWrittenAgainInTheNewLanguage) {
    // The two flags differ so that the lines carry different states: with its device ready the
    // speak line reads switching, and with its output not ready the listen line reads
    // disconnected.
    selection->virtual_mic_ready = true;
    selection->voice_output_ready = false;
    w().set_english_ui(false);
    wiring::DeviceTimers timers(deps());
    // The lines are written again in a turn of the event loop after the switch, so the events are
    // run before both are read as a pair.
    const auto lines = [] {
        QCoreApplication::processEvents();
        const auto line = [](const char* name) { return w().state_holder(name)->property(name).toString().toStdString(); };
        return std::pair{line("virtual_cable_status_text"), line("voice_output_status_text")};
    };
    using Lines = std::pair<std::string, std::string>;
    EXPECT_EQ(lines(), (Lines{"我说待播：切换中", "我听待播：未连接"}));
    // At rest the queue status timer does not run, so there the new text must come from the
    // language switch itself. Each round ends in Chinese, which is where the next one begins.
    for (const bool session : {false, true}) {
        SCOPED_TRACE(session ? "during a session" : "at rest");
        w().set_session_active(session);
        w().set_english_ui(true);
        EXPECT_EQ(lines(), (Lines{"Speak queued: switching", "Listen queued: disconnected"}));
        w().set_english_ui(false);
        EXPECT_EQ(lines(), (Lines{"我说待播：切换中", "我听待播：未连接"}));
    }
    w().set_session_active(false);
}

}  // namespace
