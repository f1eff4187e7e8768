// The Hi-Fi Cable guide and the wizard's meeting-app sentence as each platform reads them: what
// they tell a user to do must be what this platform does.
#include "handler_fixture.hpp"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <functional>

namespace vokari {
namespace {

using F = ui::PlatformFacts;

class PlatformTexts : public HandlerTest {
protected:
    void TearDown() override {
        w().set_platform_facts(F{});
        w().state_holder("hifi_guide_open")->setProperty("hifi_guide_open", false);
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

    // Every text the guide's body shows now, joined.
    static QString guide_texts() {
        QObject* body = w().window()->findChild<QObject*>(QStringLiteral("HifiGuideBody"));
        if (!body) return {};
        QString all;
        std::function<void(QObject*)> walk = [&](QObject* o) {
            const QVariant shown = o->property("visible");
            if (shown.isValid() && !shown.toBool()) return;
            const QVariant t = o->property("text");
            if (t.metaType() == QMetaType::fromType<QString>()) all += t.toString() + QStringLiteral("\n");
            for (QObject* child : o->children()) walk(child);
        };
        walk(body);
        return all;
    }
};

TEST_F(PlatformTexts, TheHifiGuideSaysWhatIsTrueOnItsPlatform) {
    const F linux_facts{F::KeyProtection::UserKeyFile, F::CableInstaller::SoundServerModules, F::SoundSettings::Pavucontrol,
                        true};
    const struct {
        const char* name;
        F facts;
        bool english;
        int step;
        std::vector<QString> says;
        std::vector<QString> never;
    } cases[] = {
        {"Linux, Chinese, add", linux_facts, false, 0,
         {QStringLiteral("在声音服务中添加 Hi-Fi Cable"), QStringLiteral("pactl load-module module-null-sink sink_name=hifi_cable_input"),
          QStringLiteral("vokari.hardware_id=VBAudioHFVAIO"), QStringLiteral("复制命令")},
         {QStringLiteral("Windows"), QStringLiteral("HiFiCableAsioBridgeSetup")}},
        {"Linux, English, detect", linux_facts, true, 1,
         {QStringLiteral("Add the devices, then detect them"), QStringLiteral("no computer restart is needed"),
          QStringLiteral("Detect installed devices")},
         {QStringLiteral("Windows"), QStringLiteral("restart Windows"), QStringLiteral("donationware")}},
        {"Windows, English, install", F{}, true, 1,
         {QStringLiteral("Install, then restart Windows"), QStringLiteral("HiFiCableAsioBridgeSetup.exe")},
         {QStringLiteral("pactl")}},
    };
    w().set_windows_platform(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_platform_facts(c.facts);
        w().set_english_ui(c.english);
        w().state_holder("hifi_cable_absent")->setProperty("hifi_cable_absent", c.step == 0);
        w().invoke_open_hifi_guide(0);
        w().state_holder("hifi_guide_step")->setProperty("hifi_guide_step", c.step);
        ASSERT_TRUE(settled([] { return !guide_texts().isEmpty(); }));
        const QString shown = guide_texts();
        ASSERT_FALSE(shown.isEmpty()) << "the guide opened";
        for (const auto& s : c.says) EXPECT_TRUE(shown.contains(s)) << s.toStdString() << "\n" << shown.toStdString();
        for (const auto& s : c.never) EXPECT_FALSE(shown.contains(s)) << s.toStdString() << "\n" << shown.toStdString();
        w().state_holder("hifi_guide_open")->setProperty("hifi_guide_open", false);
        ASSERT_TRUE(settled([] { return guide_texts().isEmpty(); }));
    }
}

// The wizard's last step names the devices of the table beside it, from the same labels.
TEST_F(PlatformTexts, TheWizardsSentenceNamesTheTablesDevices) {
    const struct {
        const char* name;
        bool meeting_bus;
        bool english;
        const char* says;
        const char* never;
    } cases[] = {
        {"Hi-Fi Cable as the meeting speaker", true, true, "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable) as its speaker",
         "headphones"},
        {"Hi-Fi Cable, Chinese", true, false, "扬声器选择 Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)", "耳机"},
        {"captured meeting app", false, true, "your headphones as its speaker", "Hi-Fi Cable Input"},
    };
    w().set_windows_platform(true);
    w().state_holder("hifi_cable_ready")->setProperty("hifi_cable_ready", true);
    w().state_holder("speak_input_label")->setProperty("speak_input_label", QStringLiteral("CABLE Output (VB-Audio Virtual Cable)"));
    w().set_first_run_wizard_open(true);
    w().state_holder("onboarding_step")->setProperty("onboarding_step", 3);
    ASSERT_TRUE(settled([] { return w().window()->findChild<QObject*>(QStringLiteral("SetupWizard")) != nullptr; }));
    QObject* wizard = w().window()->findChild<QObject*>(QStringLiteral("SetupWizard"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_english_ui(c.english);
        w().set_meeting_bus_selected(c.meeting_bus);
        w().state_holder("listen_source_label")
            ->setProperty("listen_source_label", c.meeting_bus ? QStringLiteral("Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)")
                                                               : QStringLiteral("Your headphones · capture meeting app in Vokari"));
        const QString said = wizard->property("description_text").toString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
        EXPECT_FALSE(said.contains(QString::fromUtf8(c.never))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("CABLE Output (VB-Audio Virtual Cable)"))) << said.toStdString();
    }
    w().set_first_run_wizard_open(false);
    w().state_holder("hifi_cable_ready")->setProperty("hifi_cable_ready", false);
}

}  // namespace
}  // namespace vokari
