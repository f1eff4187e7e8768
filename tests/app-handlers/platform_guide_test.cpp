// The Hi-Fi Cable guide and the wizard's meeting-app sentence as each platform reads them: what
// they tell a user to do must be what this platform does.
#include "handler_fixture.hpp"

#include "startup/devices_startup.hpp"

#include <QCoreApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <functional>
#include <tuple>
#include <utility>

namespace vokari {
namespace {

using F = ui::PlatformFacts;

// This platform's facts: a user key file, the cables on the sound server, pavucontrol there.
const F linux_facts{F::KeyProtection::UserKeyFile, F::CableInstaller::SoundServerModules, F::SoundSettings::Pavucontrol, true};

class PlatformTexts : public HandlerTest {
protected:
    void TearDown() override {
        w().set_platform_facts(F{});
        w().write_for_test("hifi_guide_open", false);
    }

    // Turns the event loop until `done` holds (the guide's layer comes and goes with its loader).
    template <class Pred>
    static bool settled(Pred done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        return done();
    }

    // The guide's body while it is shown (a closed guide's may linger until it is deleted).
    static QObject* shown_body() {
        for (QObject* body : w().window()->findChildren<QObject*>(QStringLiteral("HifiGuideBody"))) {
            auto* item = qobject_cast<QQuickItem*>(body);
            if (item && item->isVisible() && item->window()) return body;
        }
        return nullptr;
    }

    // Every text the guide's step tabs and body show now, joined.
    static QString guide_texts() {
        QString all;
        std::function<void(QObject*)> walk = [&](QObject* o) {
            const QVariant shown = o->property("visible");
            if (shown.isValid() && !shown.toBool()) return;
            const QVariant t = o->property("text");
            if (t.metaType() == QMetaType::fromType<QString>()) all += t.toString() + QStringLiteral("\n");
            for (QObject* child : o->children()) walk(child);
        };
        QObject* body = shown_body();
        if (!body) return {};
        // The step tabs stand in the guide's popup, in the window's item tree.
        std::function<void(QQuickItem*)> tabs = [&](QQuickItem* item) {
            if (!item->isVisible()) return;
            if (item->objectName().startsWith(QStringLiteral("step_tab_"))) walk(item);
            for (QQuickItem* child : item->childItems()) tabs(child);
        };
        tabs(w().window()->contentItem());
        walk(body);
        return all;
    }
};

TEST_F(PlatformTexts, TheHifiGuideSaysWhatIsTrueOnItsPlatform) {
    const struct {
        const char* name;
        F facts;
        bool english;
        int step;
        std::vector<QString> says;
        std::vector<QString> never;
    } cases[] = {
        {"Linux, Chinese, add", linux_facts, false, 0,
         {QStringLiteral("1 · 添加设备"), QStringLiteral("在声音服务中添加 Hi-Fi Cable"), QStringLiteral("pactl load-module module-null-sink sink_name=hifi_cable_input"),
          QStringLiteral("vokari.hardware_id=VBAudioHFVAIO"), QStringLiteral("复制命令")},
         {QStringLiteral("Windows"), QStringLiteral("HiFiCableAsioBridgeSetup"), QStringLiteral("官网下载")}},
        {"Linux, English, detect", linux_facts, true, 1,
         {QStringLiteral("Add the devices, then detect them"), QStringLiteral("no computer restart is needed"),
          QStringLiteral("Detect installed devices")},
         {QStringLiteral("Windows"), QStringLiteral("restart Windows"), QStringLiteral("Install and restart"), QStringLiteral("donationware"),
          QStringLiteral("Auto configure")}},
        // The step names only the buttons this platform shows.
        {"Linux, Chinese, detect", linux_facts, false, 1,
         {QStringLiteral("添加后重新检测"), QStringLiteral("“重新检测已安装设备”"), QStringLiteral("系统默认设备")},
         {QStringLiteral("Windows"), QStringLiteral("自动配置"), QStringLiteral("重启电脑后")}},
        {"Windows, English, install", F{}, true, 1,
         {QStringLiteral("Install, then restart Windows"), QStringLiteral("HiFiCableAsioBridgeSetup.exe")},
         {QStringLiteral("pactl")}},
    };
    w().set_windows_platform(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_platform_facts(c.facts);
        w().set_english_ui(c.english);
        w().write_for_test("hifi_cable_absent", c.step == 0);
        w().wizard_controller().open_hifi_guide(vokari::ui::HifiGuideEntry::SuggestionEntry);
        w().write_for_test("hifi_guide_step", c.step);
        ASSERT_TRUE(settled([&] { return shown_body() && shown_body()->property("step").toInt() == c.step; }));
        const QString shown = guide_texts();
        ASSERT_FALSE(shown.isEmpty()) << "the guide opened";
        for (const auto& s : c.says) EXPECT_TRUE(shown.contains(s)) << s.toStdString() << "\n" << shown.toStdString();
        for (const auto& s : c.never) EXPECT_FALSE(shown.contains(s)) << s.toStdString() << "\n" << shown.toStdString();
        w().write_for_test("hifi_guide_open", false);
        ASSERT_TRUE(settled([] { return shown_body() == nullptr; }));
    }
}

// What the guide tells a Linux user to type makes the two devices with their names and tags. It
// runs in a shell against the test sound server under names of its own, so no other test sees a
// second Hi-Fi Cable.
TEST_F(PlatformTexts, TheGuidesCommandsMakeTheDevicesWhenTypedIntoAShell) {
    w().set_windows_platform(true);
    w().set_platform_facts(linux_facts);
    w().write_for_test("hifi_cable_absent", true);
    w().wizard_controller().open_hifi_guide(vokari::ui::HifiGuideEntry::SuggestionEntry);
    ASSERT_TRUE(settled([] { return shown_body() != nullptr; }));
    QString commands = shown_body()->property("server_commands").toString();
    ASSERT_TRUE(commands.contains(QStringLiteral("hifi_cable_input"))) << commands.toStdString();
    commands.replace(QStringLiteral("hifi_cable_"), QStringLiteral("guide_check_"))
        .replace(QStringLiteral("VBAudioHFVAIO"), QStringLiteral("VokariGuideCheck"));
    const auto run = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    };
    const auto [typed, modules] = run(QStringLiteral("bash"), {QStringLiteral("-c"), commands});
    EXPECT_EQ(typed, 0) << commands.toStdString();
    const QString sources = run(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sources")}).second;
    for (const QString& id : modules.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), id.trimmed()});
    }
    EXPECT_TRUE(sources.contains(QStringLiteral("Description: Hi-Fi Cable Output (VB-Audio Hi-Fi Cable)")));
    EXPECT_TRUE(sources.contains(QStringLiteral("vokari.hardware_id = \"VokariGuideCheck\"")));
    EXPECT_TRUE(sources.contains(QStringLiteral("device.form_factor = \"microphone\"")));
}

// The audio page's note on VB-Audio's terms says what applies where the cables run.
TEST_F(PlatformTexts, TheAudioPagesCableNoteNamesWhatCarriesTheCables) {
    const struct {
        const char* name;
        F facts;
        bool english;
        const char* says;
    } cases[] = {
        {"Linux", linux_facts, true, "sound server's own modules"},
        {"Linux, Chinese", linux_facts, false, "声音服务自带的模块"},
        {"Windows", F{}, true, "VB-Audio donationware"},
    };
    w().set_windows_platform(true);
    w().write_for_test("settings_page", static_cast<int>(ui::SettingsPage::AudioDevicesPage));
    w().set_settings_visible(true);
    const auto note = [] { return w().window()->findChild<QObject*>(QStringLiteral("VbAudioTermsNote")); };
    ASSERT_TRUE(settled([&] { return note() != nullptr; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_platform_facts(c.facts);
        w().set_english_ui(c.english);
        EXPECT_TRUE(note()->property("text").toString().contains(QString::fromUtf8(c.says)))
            << note()->property("text").toString().toStdString();
    }
    w().set_settings_visible(false);
}

// Cables that start-up could not set up are told as this platform has them: on the sound server
// no Windows configuration is meant; the Windows wording stays where it is true.
TEST_F(PlatformTexts, AStartUpCableFailureNamesWhatHoldsTheCables) {
    // The platform's facts and the interface language, then the line.
    const std::tuple<F, bool, const char*> cases[] = {
        {linux_facts, false, "虚拟声卡配置不可用：no device tree"},
        {linux_facts, true, "Virtual audio configuration unavailable: no device tree"},
        {F{}, false, "Windows 虚拟声卡配置不可用：no device tree"},
        {F{}, true, "Windows virtual audio configuration unavailable: no device tree"},
    };
    for (const auto& [facts, english, says] : cases) {
        SCOPED_TRACE(says);
        w().set_platform_facts(facts);
        w().set_english_ui(english);
        wiring::device_startup::show_first_device_state(w(), Settings{}, actions::AudioSelection{},
                                                            std::string("no device tree"));
        EXPECT_EQ(w().get_session_error_text(), QString::fromUtf8(says));
        // The other language at a switch.
        w().set_english_ui(!english);
        EXPECT_NE(w().get_session_error_text(), QString::fromUtf8(says));
        EXPECT_TRUE(w().get_session_error_text().endsWith(QStringLiteral("no device tree")));
    }
    w().set_english_ui(false);
    w().set_session_error_text(QString());
}

// The wizard's cable step says what adding the cables takes here: no administrator where the
// sound server's own modules carry them.
TEST_F(PlatformTexts, TheWizardsCableStepSaysWhatTheInstallTakes) {
    // What the step's button reads, a part of its note, and what the note must not say.
    const struct {
        const char* name;
        F facts;
        bool english;
        const char *button, *note, *never;
    } cases[] = {
        {"Linux", linux_facts, true, "Add virtual devices", "sound server", "authorization after"},
        {"Linux, Chinese", linux_facts, false, "添加虚拟设备", "声音服务", "管理员"},
        {"Windows", F{}, true, "Install (requires admin)", "after authorization", "sound server"},
    };
    w().set_windows_platform(true);
    w().set_linux_platform(true);
    w().write_for_test("virtual_cable_missing", true);
    w().set_first_run_wizard_open(true);
    w().write_for_test("onboarding_step", 2);
    const auto item = [](const char* name) { return w().window()->findChild<QObject*>(QString::fromUtf8(name)); };
    ASSERT_TRUE(settled([&] { return item("DriverInstallButton") && item("DriverInstallNote"); }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_platform_facts(c.facts);
        w().set_english_ui(c.english);
        const QString button = item("DriverInstallButton")->findChild<QObject*>(QStringLiteral("install_button"))->property("text").toString();
        const QString note = item("DriverInstallNote")->property("text").toString();
        EXPECT_EQ(button, QString::fromUtf8(c.button));
        EXPECT_TRUE(note.contains(QString::fromUtf8(c.note))) << note.toStdString();
        EXPECT_FALSE(note.contains(QString::fromUtf8(c.never))) << note.toStdString();
    }
    w().write_for_test("virtual_cable_missing", false);
    w().write_for_test("onboarding_step", 0);
    w().set_first_run_wizard_open(false);
    w().set_linux_platform(false);
    w().set_platform_facts(F{});
    ASSERT_TRUE(settled([&] { return item("SetupWizard") == nullptr; }));
}

// The install dialog's title and notes as each platform installs: the sound server's devices are
// Vokari's own, bear VB-CABLE's names, and need neither administrator nor VB-Audio's terms.
TEST_F(PlatformTexts, TheDriverInstallDialogSaysWhatTheInstallDoes) {
    const struct {
        const char* name;
        F facts;
        bool english;
        const char *title, *second, *never;
    } cases[] = {
        {"Linux", linux_facts, true, "Install Vokari virtual devices", "Only CABLE Input and CABLE Output are added",
         "VB-Audio"},
        {"Linux, Chinese", linux_facts, false, "安装 Vokari 虚拟声卡", "只加入 CABLE Input 和 CABLE Output", "VB-Audio"},
        {"Windows", F{}, true, "Install Windows audio component", "VB-CABLE is donationware by VB-Audio", "sound server"},
        {"Windows, Chinese", F{}, false, "安装 Windows 音频组件", "VB-CABLE 由 VB-Audio 提供", "声音服务"},
    };
    w().set_windows_platform(true);
    w().set_driver_install_dialog_open(true);
    const auto item = [](const char* name) { return w().window()->findChild<QObject*>(QString::fromUtf8(name)); };
    ASSERT_TRUE(settled([&] { return item("DriverInstallDialog") != nullptr; }));
    QObject* dialog = item("DriverInstallDialog");
    const auto text_of = [&](const char* name) {
        return dialog->findChild<QObject*>(QString::fromUtf8(name))->property("text").toString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_platform_facts(c.facts);
        w().set_english_ui(c.english);
        const QString all = text_of("title") + "\n" + text_of("first_notice") + "\n" + text_of("second_notice");
        EXPECT_EQ(text_of("title"), QString::fromUtf8(c.title));
        EXPECT_TRUE(text_of("second_notice").startsWith(QString::fromUtf8(c.second))) << all.toStdString();
        EXPECT_FALSE(all.contains(QString::fromUtf8(c.never))) << all.toStdString();
    }
    w().set_english_ui(false);
    w().set_driver_install_dialog_open(false);
    ASSERT_TRUE(settled([&] { return item("DriverInstallDialog") == nullptr; }));
}

// The wizard's last step says its fixed sentence whatever devices the table beside it names, and
// how to get the cable while it is missing.
// The sentence and the device table below it name the same meeting speaker: telling the user to
// pick the headphones beside a table that names the Hi-Fi Cable leaves them two answers.
TEST_F(PlatformTexts, TheWizardsSentenceNamesTheSpeakerItsTableNames) {
    const char* fixed_en = "Use CABLE Output as the meeting microphone and your headphones as its speaker. Select the "
                           "meeting app in Vokari to start two-way translation.";
    const struct {
        const char* name;
        bool meeting_bus;
        bool cable_missing;
        bool english;
        const char* says;
    } cases[] = {
        {"Hi-Fi Cable as the meeting speaker", true, false, true,
         "In the meeting app, use CABLE Output as the microphone to send your translated voice. Use Hi-Fi Cable Input "
         "as its speaker to send the original meeting audio into Vokari; you hear the translation through your "
         "selected headphones."},
        {"Hi-Fi Cable, Chinese", true, false, false,
         "会议软件的麦克风选择 CABLE Output，把你的译声发送给对方；扬声器选择 Hi-Fi Cable Input，把会议原声送进 "
         "Vokari，再由你选择的耳机播放译声。"},
        {"captured meeting app", false, false, true, fixed_en},
        {"no cable", false, true, true,
         "CABLE Output is not installed yet: click \"Install\" in the main window's Virtual devices row, then use CABLE "
         "Output as the meeting microphone and your headphones as its speaker."},
    };
    w().set_windows_platform(true);
    w().write_for_test("hifi_cable_ready", true);
    w().write_for_test("speak_input_label", QStringLiteral("CABLE Output (VB-Audio Virtual Cable)"));
    w().set_first_run_wizard_open(true);
    w().write_for_test("onboarding_step", 3);
    ASSERT_TRUE(settled([] { return w().window()->findChild<QObject*>(QStringLiteral("SetupWizard")) != nullptr; }));
    QObject* wizard = w().window()->findChild<QObject*>(QStringLiteral("SetupWizard"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_english_ui(c.english);
        w().set_meeting_bus_selected(c.meeting_bus);
        w().set_virtual_cable_missing(c.cable_missing);
        w().write_for_test("listen_source_label", c.meeting_bus ? QStringLiteral("Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)")
                                                               : QStringLiteral("Your headphones · capture meeting app in Vokari"));
        EXPECT_EQ(wizard->property("description_text").toString(), QString::fromUtf8(c.says));
    }
    w().set_virtual_cable_missing(false);
    w().set_first_run_wizard_open(false);
    w().write_for_test("hifi_cable_ready", false);
}

}  // namespace
}  // namespace vokari
