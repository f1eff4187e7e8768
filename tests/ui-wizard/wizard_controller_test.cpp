// The wizard's and the setup dialogs' controller without a window: the next-step table with the
// finish and its failed save, the moves held within range, the dialogs' requests, and what a
// cable install's end and a cable check's results leave shown.
#include "vokari/ui/wizard_controller.hpp"

#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/dialogs_state.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/settings_state.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/contact_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/shell_state.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vokari::ui {
namespace {

struct SetupScreens {
    // The pickers' controller, which alone writes the devices' states the setup changes; the cases
    // set them through its test seam.
    DevicesController pickers;
    DevicesState& devices = pickers.devices_for_test();
    SessionState session;
    // The navigation, which makes the shell's and the update dialog's states and alone writes them.
    NavigationController navigation;
    ShellState& shell = navigation.shell_for_test();
    DialogsState& dialogs = navigation.dialogs_for_test();
    // The settings window's own controller, which the wizard closes it through, with the states it
    // makes.
    SettingsController settings_window;
    SettingsState& settings = settings_window.settings_for_test();
    // The controller under test, with the setup's states it makes.
    WizardController wizard{devices, session, shell, settings, dialogs};
    SetupState& setup = wizard.setup_for_test();
    SetupScreens() {
        wizard.set_settings_controller(&settings_window);
        wizard.set_devices_controller(&pickers);
        wizard.set_navigation(&navigation);
    }
};

struct NextCase {
    const char* name;
    int step;
    // The finish handler's answer: the reason its save failed, or none.
    QString save_error;
    int step_after;
    bool finishes;
    bool open_after;
};

TEST(WizardControllerTest, NextAdvancesOrFinishes) {
    constexpr int most = std::numeric_limits<int>::max();
    const std::vector<NextCase> cases = {
        {"welcome", 0, {}, 1, false, true},
        {"permission", 1, {}, 2, false, true},
        {"devices", 2, {}, 3, false, true},
        {"meeting app finishes", 3, {}, 3, true, false},
        {"a failed save brings the wizard back", 3, QStringLiteral("disk full"), 3, true, true},
        {"a step past the last finishes", most, {}, most, true, false},
        {"a step before the first advances", -4, {}, -3, false, true},
    };
    for (const NextCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetupScreens s;
        s.setup.set_first_run_wizard_open(true);
        s.setup.set_onboarding_save_error(QStringLiteral("an earlier failure"));
        s.setup.set_onboarding_step(static_cast<SetupStep>(c.step));
        std::vector<bool> open_at_finish;
        QObject::connect(&s.wizard, &WizardController::finish_requested, [&] {
            open_at_finish.push_back(s.setup.first_run_wizard_open() || !s.setup.onboarding_save_error().isEmpty());
            s.setup.set_onboarding_save_error(c.save_error);
        });
        s.wizard.next();
        EXPECT_EQ(static_cast<int>(s.setup.onboarding_step()), c.step_after);
        // The handler hears the finish with the wizard closed and no reason of an earlier save.
        EXPECT_EQ(open_at_finish, c.finishes ? std::vector<bool>{false} : std::vector<bool>{});
        EXPECT_EQ(s.setup.first_run_wizard_open(), c.open_after);
    }
}

// The finished setup's save may end after the wizard closed: a failure brings the wizard back
// and leaves the earlier settings file's notice, a save retires that notice and the wizard stays
// closed.
TEST(WizardControllerTest, ASaveThatEndsLaterBringsTheWizardBackOrRetiresTheNotice) {
    const QString notice = QStringLiteral("设置文件已重置");
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "failed");
        SetupScreens s;
        s.setup.set_settings_file_notice(notice);
        s.wizard.show_onboarding_saved(saved);
        EXPECT_EQ(s.setup.first_run_wizard_open(), !saved);
        EXPECT_EQ(s.setup.settings_file_notice(), saved ? QString() : notice);
    }
}

TEST(WizardControllerTest, BackAndLaterStayWithinRange) {
    constexpr int least = std::numeric_limits<int>::min();
    constexpr int most = std::numeric_limits<int>::max();
    struct Move {
        int from;
        int delta;
        int to;
    };
    for (const Move& m : {Move{2, -1, 1}, Move{2, 1, 3}, Move{least, -1, least}, Move{most, 1, most}}) {
        SCOPED_TRACE(m.from);
        SetupScreens s;
        s.setup.set_onboarding_step(static_cast<SetupStep>(m.from));
        s.wizard.move_step(m.delta);
        EXPECT_EQ(static_cast<int>(s.setup.onboarding_step()), m.to);
    }
}

TEST(WizardControllerTest, TheHifiGuideAndTheCableOffer) {
    SetupScreens s;
    QSignalSpy withdrawn(&s.wizard, &WizardController::hifi_recommendation_dismissed);
    for (const bool skip : {false, true}) {
        s.setup.set_hifi_guide_open(true);
        s.wizard.show_hifi_step(1);
        EXPECT_EQ(s.setup.hifi_guide_step(), 1);
        skip ? s.wizard.skip_hifi_guide() : s.wizard.finish_hifi_guide();
        EXPECT_FALSE(s.setup.hifi_guide_open());
        EXPECT_EQ(withdrawn.count(), skip ? 1 : 0);
    }

    QSignalSpy install(&s.wizard, &WizardController::cable_install_requested);
    for (const bool now : {false, true}) {
        s.wizard.offer_cable_install();
        EXPECT_TRUE(s.devices.driver_install_dialog_open());
        now ? s.wizard.install_cable() : s.wizard.postpone_cable_install();
        EXPECT_FALSE(s.devices.driver_install_dialog_open());
        EXPECT_EQ(install.count(), now ? 1 : 0);
    }
}

// A required update cannot be put off: its button quits, and the notice stays.
TEST(WizardControllerTest, OnlyAnOptionalUpdateIsPutOff) {
    for (const bool required : {false, true}) {
        SCOPED_TRACE(required);
        SetupScreens s;
        s.dialogs.set_update_available(true);
        s.dialogs.set_update_required(required);
        QSignalSpy quit(&s.wizard, &WizardController::quit_requested);
        s.wizard.dismiss_update();
        EXPECT_EQ(quit.count(), required ? 1 : 0);
        EXPECT_EQ(s.dialogs.update_available(), required);
    }
    SetupScreens s;
    s.dialogs.set_update_available(true);
    s.wizard.close_update_notice();
    EXPECT_FALSE(s.dialogs.update_available());
}

// The setup pages' links to the system and the cable check run again are handed on as pressed,
// each as its one request, with or without the window's groups, and change no setup state.
TEST(WizardControllerTest, TheSystemLinksAndTheCableCheckAreHandedOnAsPressed) {
    struct Case {
        const char* name;
        void (WizardController::*action)();
        void (WizardController::*request)();
    };
    const std::vector<Case> cases = {
        {"microphone privacy", &WizardController::open_microphone_privacy_settings,
         &WizardController::microphone_privacy_settings_requested},
        {"sound settings", &WizardController::open_sound_control_panel, &WizardController::sound_control_panel_requested},
        {"ASIO bridge page", &WizardController::open_asio_bridge_download, &WizardController::asio_bridge_download_requested},
        {"cable check", &WizardController::recheck_virtual_cables, &WizardController::cable_recheck_requested},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupScreens s;
        s.setup.set_onboarding_step(SetupStep{1});
        QSignalSpy heard(&s.wizard, c.request);
        QSignalSpy step(&s.setup, &SetupState::onboarding_step_changed);
        (s.wizard.*c.action)();
        EXPECT_EQ(heard.count(), 1);
        EXPECT_EQ(step.count(), 0);
        WizardController bare;
        QSignalSpy bare_heard(&bare, c.request);
        (bare.*c.action)();
        EXPECT_EQ(bare_heard.count(), 1);
    }
}

// An install that ends lets the offer come back; the cable is missing after every end but an
// install, and one that never started leaves the cable as it was shown.
TEST(WizardControllerTest, ACableInstallsEndDecidesWhetherTheCableIsMissing) {
    struct Case {
        const char* name;
        CableInstallEnd end;
        bool missing_before;
        bool missing_after;
    };
    const std::vector<Case> cases = {
        {"installed", CableInstallEnd::Installed, true, false},
        {"failed", CableInstallEnd::Failed, false, true},
        {"waits for a restart", CableInstallEnd::RestartRequired, false, true},
        {"never started, shown missing", CableInstallEnd::NotStarted, true, true},
        {"never started, shown there", CableInstallEnd::NotStarted, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupScreens s;
        s.devices.set_virtual_cable_missing(c.missing_before);
        s.devices.set_driver_install_dialog_open(true);
        s.wizard.cable_install_started();
        EXPECT_TRUE(s.devices.cable_installing());
        EXPECT_FALSE(s.devices.driver_install_dialog_open());
        s.wizard.cable_install_ended(c.end);
        EXPECT_FALSE(s.devices.cable_installing());
        EXPECT_EQ(s.devices.virtual_cable_missing(), c.missing_after);
    }
}

// A check that could not run takes back both cables' ready badges; the next detection shows them
// as found and the cables as checked.
TEST(WizardControllerTest, UncheckedCablesShowNeitherReadyUntilTheNextDetection) {
    SetupScreens s;
    s.wizard.show_cables_detected({false, true, true, false, true});
    EXPECT_FALSE(s.devices.cables_unchecked());
    EXPECT_TRUE(s.setup.virtual_driver_ready());
    EXPECT_TRUE(s.setup.hifi_cable_ready());
    EXPECT_TRUE(s.devices.meeting_bus_selected());

    s.wizard.show_cables_unchecked();
    EXPECT_TRUE(s.devices.cables_unchecked());
    EXPECT_FALSE(s.setup.virtual_driver_ready());
    EXPECT_FALSE(s.setup.hifi_cable_ready());
    EXPECT_TRUE(s.devices.meeting_bus_selected()) << "the listen source is no cable check's";

    s.wizard.show_cables_detected({true, false, false, true, false});
    EXPECT_FALSE(s.devices.cables_unchecked());
    EXPECT_TRUE(s.devices.virtual_driver_missing());
    EXPECT_TRUE(s.setup.hifi_cable_absent());
    EXPECT_FALSE(s.devices.meeting_bus_selected());
}

}  // namespace
}  // namespace vokari::ui
