// Picker labels, microphone readiness, meeting-app hints, the copy toast and the key guide.
#include "handler_fixture.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "devices/window/listen_link.hpp"
#include "startup/ui_font.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/cables/cable_names.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/session_phase.hpp"

namespace {

using namespace handler_test;
using actions::DeviceChoice;
using actions::ListenSource;

TEST(Labels, ListenSourceOptionsInBothLanguages) {
    struct Case {
        ListenSource source;
        bool hifi_ready;
        const char* zh;
        const char* en;
    };
    const Case cases[] = {
        {ListenSource::off(), true, "关闭", "Off"},
        {ListenSource::meeting_bus(), true, "会议扬声器 · Hi-Fi Cable（推荐）", "Meeting speakers · Hi-Fi Cable (recommended)"},
        {ListenSource::meeting_bus(), false, "会议扬声器 · Hi-Fi Cable（未就绪）", "Meeting speakers · Hi-Fi Cable (not ready)"},
        {ListenSource::system(), false, "系统声音（所有应用）", "System audio (all apps)"},
        {ListenSource::app("Teams"), false, "应用未运行 · Teams", "App not running · Teams"},
        {ListenSource::process(1, "zoom.exe", "Zoom", 42), false, "Zoom (42)", "Zoom (42)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(actions::listen_source_option_label(c.source, false, c.hifi_ready), c.zh);
        EXPECT_EQ(actions::listen_source_option_label(c.source, true, c.hifi_ready), c.en);
    }
}

TEST(Labels, MicrophoneReadiness) {
    const auto mic = DeviceChoice::device("abc", "USB Mic");
    struct Case {
        DeviceChoice choice;
        bool active;
        std::optional<std::string> held;
        bool follower_ready;
        bool ready;
    };
    const Case cases[] = {
        {DeviceChoice::missing_by_label("Old Mic"), false, std::nullopt, true, false},
        {DeviceChoice::off(), false, std::nullopt, true, false},
        {mic, false, std::nullopt, false, true},  // idle: before the follower opened it
        {mic, true, "uid:abc", true, true},
        {mic, true, "uid:abd", true, false},
        {mic, true, "uid:abc", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(actions::microphone_choice_ready(c.choice, c.active, c.held, c.follower_ready), c.ready)
            << devices::device_choice_label(c.choice) << " active=" << c.active;
    }
}

// At rest the capture is off (a stopped session releases it): the choice alone decides, so that
// the next start takes the listen side again; during a session the worker's report decides.
TEST(Labels, ListenSourceReadiness) {
    using devices::ListenSource;
    const ListenSource bus = ListenSource::meeting_bus();
    const ListenSource system = ListenSource::system();
    struct Case {
        const char* what;
        ListenSource choice;
        bool active, bus_available, worker_ready, ready;
    };
    const Case cases[] = {
        {"off", ListenSource::off(), false, true, false, false},
        {"worker capturing at rest", bus, false, false, true, true},
        {"system at rest, capture off", system, false, false, false, true},
        {"bus at rest with its cable", bus, false, true, false, true},
        {"bus at rest without its cable", bus, false, false, false, false},
        {"system in a session, capturing", system, true, false, true, true},
        {"system in a session, not yet capturing", system, true, false, false, false},
        {"bus in a session, capture broke", bus, true, true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(actions::listen_choice_ready(c.choice, c.active, c.bus_available, c.worker_ready), c.ready)
            << c.what;
    }
}

// A row's label is made from its kind: the program's own words in the window's language, a
// device's name as it is.
TEST(Labels, DeviceLabelsTranslateOnlyTheApplicationsOwnTexts) {
    using devices::DeviceChoice;
    using devices::OutputOption;
    const struct {
        std::string zh, en;
        std::optional<DeviceChoice> microphone;
        std::optional<OutputOption> output;
    } cases[] = {
        {"", "", std::nullopt, OutputOption::device("uid:x", "")},
        {"关闭", "Off", DeviceChoice::off(), std::nullopt},
        {"设备未连接 · Old Mic", "Device disconnected · Old Mic", DeviceChoice::missing_by_label("Old Mic"),
         OutputOption::missing("uid:old", "Old Mic")},
        {"设备未连接 · mic-9", "Device disconnected · mic-9", DeviceChoice::missing_by_id("mic-9"), std::nullopt},
        {"系统默认 · Realtek Speakers", "System default · Realtek Speakers", std::nullopt,
         OutputOption::system_default("Realtek Speakers")},
        {"系统默认（未找到扬声器）", "System default (no speaker found)", std::nullopt, OutputOption::system_default("")},
        {"Realtek 扬声器", "Realtek 扬声器", DeviceChoice::device("r", "Realtek 扬声器"),
         OutputOption::device("uid:r", "Realtek 扬声器")},
        // a device named like the program's words is still only a name
        {"设备未连接 · X", "设备未连接 · X", DeviceChoice::device("d", "设备未连接 · X"),
         OutputOption::device("uid:d", "设备未连接 · X")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zh);
        if (c.microphone) {
            EXPECT_EQ(devices::device_choice_label(*c.microphone, true), c.en);
            EXPECT_EQ(devices::device_choice_label(*c.microphone, false), c.zh);
        }
        if (c.output) {
            EXPECT_EQ(devices::output_option_label(*c.output, true), c.en);
            EXPECT_EQ(devices::output_option_label(*c.output, false), c.zh);
        }
    }
}

TEST(Labels, EndpointLabels) {
    const actions::Endpoints endpoints{{"e1", "CABLE Output"}};
    EXPECT_EQ(actions::endpoint_label("", endpoints, false), "未配置");
    EXPECT_EQ(actions::endpoint_label("", endpoints, true), "Not configured");
    EXPECT_EQ(actions::endpoint_label("e1", endpoints, false), "CABLE Output");
    // A device that went away is named as it was seen, never by its id.
    const actions::DeviceNames seen{{"e2", "CABLE Input (VB-Audio Virtual Cable)"}};
    EXPECT_EQ(actions::endpoint_label("e2", endpoints, false, seen), "设备未连接 · CABLE Input (VB-Audio Virtual Cable)");
    EXPECT_EQ(actions::endpoint_label("e2", endpoints, true, seen), "Device disconnected · CABLE Input (VB-Audio Virtual Cable)");
    EXPECT_EQ(actions::endpoint_label("e3", endpoints, false, seen), "设备未连接");
    EXPECT_EQ(actions::endpoint_label("e3", endpoints, true, seen), "Device disconnected");
}

// A follower's fault reaches the window by its kind, whatever its words: a missing device by the
// name it had, in the window's words; a reconnect in the window's words; a library's text inside a
// line of the window's.
TEST(Labels, DeviceFaultLines) {
    const actions::DeviceNames seen{{"hifi_cable_input", "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)"},
                                     {"headset_b", "Headset B"}};
    using Fault = audio::DeviceFault;
    const Fault failed;
    const auto missing = [](const char* words, const char* id) {
        return Error(ErrorCode::DeviceMissing, words).about(id);
    };
    const auto library = [](const char* words) { return Error(ErrorCode::AudioStream, words); };
    const struct {
        Error fault;
        const char* line;
        bool has_english = true;  // false: the line carries words the table cannot hold (a name)
    } cases[] = {
        {missing("device hifi_cable_input not found", "hifi_cable_input"), "设备未连接 · Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)"},
        {missing("device never_seen not found", "never_seen"), "设备未连接"},
        // The output follower's own text for gone headphones: named as the picker names them.
        {missing("selected physical output unavailable: headset_b", "headset_b"), "设备未连接 · Headset B"},
        {missing("selected physical output unavailable: never_seen", "never_seen"), "设备未连接"},
        {Error(ErrorCode::DeviceMissing, "selected physical output unavailable: "),
         "音频设备出错（selected physical output unavailable: ）"},
        // Words alike decide nothing: a failure without a kind is a library's text.
        {Error(ErrorCode::None, "DEVICE_MISSING: hifi_cable_input"), "音频设备出错（DEVICE_MISSING: hifi_cable_input）"},
        {library("DEVICE_MISSINGhifi_cable_input"), "音频设备出错（DEVICE_MISSINGhifi_cable_input）"},
        {audio::reconnecting("meeting bus endpoint lost; reconnecting"), "连接中断，正在重新连接"},
        {audio::reconnecting("virtual microphone endpoint lost; reconnecting"), "连接中断，正在重新连接"},
        {audio::reconnecting("selected microphone interrupted; reconnecting"), "连接中断，正在重新连接"},
        // The listen capture that ended by itself, told by its code whatever its words.
        {Error(ErrorCode::ListenCaptureInterrupted, "listen capture ended"), "对方音频采集已中断；请重新选择来源或检查权限"},
        {Error(ErrorCode::None, "listen capture ended"), "音频设备出错（listen capture ended）"},
        {library("meeting bus endpoint lost; reconnecting"), "音频设备出错（meeting bus endpoint lost; reconnecting）"},
        {library("cubeb stream start: Error"), "音频设备出错（cubeb stream start: Error）"},
        // Words the program wrote for the user are told by their code, whatever they say.
        {Error(ErrorCode::SoundServerUnreachable, "声音服务中还没有虚拟线缆"), "声音服务中还没有虚拟线缆", false},
        {Error(ErrorCode::SoundServerUnreachable, cables::kSoundServerUnreachable), cables::kSoundServerUnreachable},
        {Error(ErrorCode::MicrophoneWorkerMissing, "麦克风工作线程不可用"), "麦克风工作线程不可用"},
        // Any other words are a library's, whatever their script: a device's Chinese name stays
        // the detail of the window's line, as Chinese words without a code do.
        {Error(ErrorCode::AudioDeviceAmbiguous, "ambiguous device selection: 耳机 (USB); choose a stable device id"),
         "音频设备出错（ambiguous device selection: 耳机 (USB); choose a stable device id）", false},
        {library("cubeb stream open: 会议室扬声器 busy"), "音频设备出错（cubeb stream open: 会议室扬声器 busy）", false},
        {Error(ErrorCode::None, "声音服务中还没有虚拟线缆"), "音频设备出错（声音服务中还没有虚拟线缆）", false},
        {Error(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(actions::device_fault_line(c.fault, seen), c.line) << c.fault;
    // The audio and device code give a missing device its kind from the code it carries.
    Error gone(ErrorCode::DeviceMissing, "selected physical output unavailable: headset_b");
    EXPECT_EQ(Fault::of(gone), failed) << "no id, no device to name";
    EXPECT_EQ(Fault::of(std::move(gone).about("headset_b")), Fault::missing("headset_b"));
    EXPECT_EQ(Fault::of(Error(ErrorCode::AudioStream, "cubeb stream start: Error").about("headset_b")), failed);
    EXPECT_EQ(Fault::of(audio::reconnecting("any words")), Fault::reconnecting()) << "a reconnect by its code";
    // Every line the window shows has its English: nothing of the Chinese is left in it.
    for (const auto& c : cases) {
        if (!c.has_english) continue;
        const QString english = QString::fromStdString(vokari::runtime_text::translate_runtime_text(c.line, true));
        EXPECT_TRUE(std::ranges::all_of(english, [](QChar ch) { return ch.unicode() < 0x2E80; })) << english.toStdString();
    }
}

// A listen capture that was lost is told by how it went, in the window's words, each with its English.
TEST(Labels, CaptureLossLines) {
    using devices::CaptureLoss;
    const std::pair<CaptureLoss, const char*> cases[] = {
        {CaptureLoss::NoPermission, "Zoom 进程音频无权限，已停止我听；请改选 VokariMeetingBus 会议扬声器"},
        {CaptureLoss::Failed, "对方音频采集失败；请重新选择来源或检查录制权限"},
        {CaptureLoss::Ended, "对方音频采集已中断；请重新选择来源"},
    };
    for (const auto& [loss, line] : cases) {
        EXPECT_EQ(wiring::capture_loss_line(loss), line);
        const QString english = QString::fromStdString(vokari::runtime_text::translate_runtime_text(line, true));
        EXPECT_TRUE(std::ranges::all_of(english, [](QChar ch) { return ch.unicode() < 0x2E80; })) << english.toStdString();
    }
}

class WindowLabels : public HandlerTest {};

TEST_F(WindowLabels, MeetingAppHintsFollowTheMeetingBusChoice) {
    WindowsAudioRoutes routes;
    routes.speak_capture_id = "gone";
    routes.listen_render_id = "hifi";
    const actions::Endpoints endpoints{{"hifi", "Hi-Fi Cable Input"}};
    actions::apply_listen_output_label(w(), routes, false, endpoints, {{"gone", "CABLE Output (VB-Audio Virtual Cable)"}});
    EXPECT_EQ(text(prop("speak_input_label")), "设备未连接 · CABLE Output (VB-Audio Virtual Cable)");
    EXPECT_EQ(text(prop("listen_source_label")), "你的耳机 · 在 Vokari 中采集会议应用");
    // The copy buttons copy device names alone: no state, no sentence.
    EXPECT_EQ(text(prop("meeting_microphone_copy_name")), "CABLE Output (VB-Audio Virtual Cable)");
    EXPECT_EQ(text(prop("meeting_speaker_copy_name")), "");
    w().set_meeting_bus_selected(true);
    actions::apply_listen_output_label(w(), routes, true, endpoints);
    EXPECT_EQ(text(prop("listen_source_label")), "Hi-Fi Cable Input");
    EXPECT_EQ(text(prop("meeting_speaker_copy_name")), "Hi-Fi Cable Input");
    EXPECT_EQ(text(prop("meeting_microphone_copy_name")), "") << "a device never seen has no name to copy";
}

TEST_F(WindowLabels, IdleStatusDoesNotOverwriteAResultOrARunningSession) {
    // A result stays whatever its text: the phase decides, not the words on the line.
    using Phase = vokari::ui::SessionPhase;
    const std::pair<Phase, const char*> kept[] = {
        {Phase::Stopped, "已停止"}, {Phase::Failed, "连接失败"}, {Phase::Failed, "配置错误"}};
    for (const auto& [phase, status] : kept) {
        w().set_session_phase(phase);
        w().session_controller().show_status_line(QString::fromUtf8(status));
        actions::set_idle_status_text(w(), QStringLiteral("正在刷新音频设备"));
        EXPECT_EQ(text(w().session_controller().status_text()), status);
        EXPECT_EQ(w().get_session_phase(), phase);
    }
    vokari::ui::show_session_notice(w(), QStringLiteral("准备就绪"));
    EXPECT_EQ(w().get_session_phase(), Phase::Idle);
    actions::set_idle_status_text(w(), QStringLiteral("正在刷新音频设备"));
    EXPECT_EQ(text(w().session_controller().status_text()), "正在刷新音频设备");
    w().set_session_active(true);
    actions::set_idle_status_text(w(), QStringLiteral("x"));
    EXPECT_EQ(text(w().session_controller().status_text()), "正在刷新音频设备");
}

TEST_F(WindowLabels, PickersMirrorTheSelectionInTheInterfaceLanguage) {
    actions::AudioSelection a;
    a.microphones = {DeviceChoice::off(), DeviceChoice::missing_by_label("Old Mic"), DeviceChoice::device("x", "USB Mic")};
    a.listen_sources = {ListenSource::meeting_bus()};
    a.outputs = {devices::OutputOption::system_default("")};
    a.speak_input_index = 2;
    w().set_english_ui(true);
    actions::refresh_device_pickers(w(), a);
    EXPECT_EQ(w().state_holder("speak_input_devices")->property("speak_input_devices").toStringList(),
              (QStringList{"Off", "Device disconnected · Old Mic", "USB Mic"}));
    EXPECT_EQ(w().state_holder("listen_sources")->property("listen_sources").toStringList(),
              QStringList{"Meeting speakers · Hi-Fi Cable (not ready)"});
    EXPECT_EQ(w().state_holder("speak_input_index")->property("speak_input_index").toInt(), 2);
}

// A listen source that takes more than the meeting (the whole system, one process, an application
// captured once it runs) tells the window so, for the notice that this audio goes to the service.
TEST_F(WindowLabels, TheChosenListenSourceSaysWhatItSendsBeyondTheMeeting) {
    using N = ui::CaptureNotice;
    actions::AudioSelection a;
    a.listen_sources = {ListenSource::off(), ListenSource::meeting_bus(), ListenSource::system(), ListenSource::app("Teams"),
                        ListenSource::process(1, "zoom.exe", "Zoom", 42)};
    const N expected[] = {N::NoCaptureNotice, N::NoCaptureNotice, N::SystemCaptureNotice, N::ProcessCaptureNotice,
                          N::ProcessCaptureNotice};
    for (int row = 0; row < 5; ++row) {
        a.listen_source_index = row;
        actions::refresh_device_pickers(w(), a);
        EXPECT_EQ(state<N>("listen_capture_notice"), expected[row]) << row;
    }
    a.listen_source_index = 0;
    actions::refresh_device_pickers(w(), a);
}

TEST_F(WindowLabels, CopyShowsItsToastAndClearsItLater) {
    actions::register_window_service_handlers(w());
    w().set_english_ui(true);
    w().settings_controller().copy_text(QStringLiteral("VokariVirtualMic"));
    const QString shown = prop("toast_text");
    EXPECT_TRUE(shown == QStringLiteral("Copied") || shown == QStringLiteral("Copy failed")) << text(shown);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!prop("toast_text").isEmpty() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(prop("toast_text").isEmpty());
}

TEST_F(WindowLabels, KeyGuideOpensPerServiceOrNamesTheFault) {
    actions::register_api_key_guide_handler(w(), stand_ins);
    stand_ins->base = "https://vokari.example";
    w().set_english_ui(false);
    using ui::ServiceProvider;
    for (ServiceProvider service : {ServiceProvider::Doubao, ServiceProvider::Gemini, ServiceProvider::OpenAI, ServiceProvider::Qwen})
        emit w().service_keys().key_guide_requested(service);
    EXPECT_EQ(workers.opened, (std::vector<std::string>{"https://vokari.example/guides/api-keys?lang=zh#doubao",
                                                        "https://vokari.example/guides/api-keys?lang=zh",
                                                        "https://vokari.example/guides/api-keys?lang=zh",
                                                        "https://vokari.example/guides/api-keys?lang=zh#qwen"}));
    stand_ins->base.reset();
    w().set_key_guide_address(QStringLiteral("https://vokari.example/guides/api-keys?lang=zh"));
    emit w().service_keys().key_guide_requested(ServiceProvider::Doubao);
    EXPECT_EQ(text(prop("key_guide_error_text")), "服务网页地址无效");
    EXPECT_EQ(text(prop("key_guide_address")), "") << "no address to copy for a page never opened";
    stand_ins->base = "https://vokari.example";
    stand_ins->browser_error = Err(ErrorCode::BrowserUnavailable, std::string("no browser found"));
    emit w().service_keys().key_guide_requested(ServiceProvider::Gemini);
    EXPECT_EQ(text(prop("key_guide_error_text")), "no browser found");
}

}  // namespace

namespace {

TEST(HandlerTexts, ReadInEnglishThroughTheRunTimeTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"音量保存失败：disk full", "Could not save the volume: disk full"},
        {"请先升级 Vokari 客户端", "Please update the Vokari client first."},
        {"输入 USB Mic", "Input USB Mic"},
        {"已停止", "Stopped"},
        {"我说：麦克风工作线程不可用", "Speaking: The microphone worker is unavailable"},
        {"source control worker closed", "source control worker closed"},
    };
    for (const auto& [zh, en] : cases) EXPECT_EQ(vokari::runtime_text::translate_runtime_text(zh, true), en);
}

}  // namespace

namespace {

TEST(UiFont, FaceNamesFromTheSystem) {
    const std::u16string thirty_two(32, u'A');
    struct Case {
        std::u16string units;
        std::string face;
    };
    const Case cases[] = {
        {u"Microsoft YaHei UI", "Microsoft YaHei UI"},
        {std::u16string(u"Segoe\0junk", 10), "Segoe"},
        {thirty_two + u"BEYOND", std::string(32, 'A')},  // a full buffer has no terminating zero
        {u"   ", "Segoe UI"},
        {u"", "Segoe UI"},
        {std::u16string(1, char16_t(0xD800)) + u"x", "Segoe UI"},
        {u" Padded ", " Padded "},
    };
    for (const auto& c : cases) EXPECT_EQ(vokari::actions::face_name_or_default(c.units), c.face);
}

}  // namespace
