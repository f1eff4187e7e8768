// The derived values, the keyboard rules, the node picker and the installation overlay on the real
// window (offscreen), driven through the facade as the application drives it.
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/theme.hpp"
#include "vokari/ui/window_states.hpp"

#include <QFile>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace vokari::ui {
namespace {

// Runs while the program's globals are set up, ahead of main, because Qt reads the platform name
// when the application object is made. A value already in the environment is kept, so the tests
// can also run on a real display. The constant itself just gives the lambda a place to run.
const bool offscreen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// Each test gets its own window. Helpers write through the window and read states back by name
// from whichever object holds them, so a test need not know the holder.
class WindowLogicWindowTest : public ::testing::Test {
protected:
    // A window that cannot be built ends the test here with its own message. The window is moved
    // into the optional, which owns it until TearDown.
    void SetUp() override {
        auto made = MainWindow::create();
        ASSERT_TRUE(made.has_value()) << made.error().message;
        window_.emplace(std::move(made).value());
    }
    // The theme is reached through the window, so it goes back to light while the window still
    // exists. The overlay test leaves it dark.
    void TearDown() override {
        win().global_theme().set_dark_mode(false);
        window_.reset();
    }

    const MainWindow& win() const { return *window_; }
    QQuickWindow* root() const { return window_->window(); }
    QVariant prop(const char* name) const {
        QVariant v = win().state_holder(name)->property(name);
        // A state declared in QML as a var can arrive wrapped in a QJSValue. Unwrapping it here
        // lets callers use toStringList and the like on a plain list.
        if (v.metaType() == QMetaType::fromType<QJSValue>()) v = v.value<QJSValue>().toVariant();
        return v;
    }
    QString text(const char* name) const { return prop(name).toString(); }
    // A variant that holds nothing converts to false, and to an empty string in text(). Expecting
    // false is therefore weaker than expecting true; the keyboard tests check that a state is on
    // before relying on it.
    bool flag(const char* name) const { return prop(name).toBool(); }
    // A write as the window's own functions and screens make it.
    void screen_sets(const char* name, const QVariant& value) const {
        // A state the screens only read is set as the window's C++ sets it.
        EXPECT_TRUE(win().write_for_test(name, value)) << name;
    }
    // The window's own pending reactions come first, and then one pass of the event loop delivers
    // what they posted. Checks on layers and key rules need both after a state has changed.
    void settle() const {
        win().settle_reactions();
        QCoreApplication::processEvents();
    }
    QQuickItem* layer(int slot) const {
        auto* loader = root()->findChild<QQuickItem*>(QStringLiteral("layer_%1").arg(slot));
        // The loader stays while its item comes and goes. A null result thus means that the layer
        // is closed, which the tests use to see that a picker or overlay has gone.
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }
    QQuickItem* child(QQuickItem* in, const char* name) const {
        return in ? in->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }
    void show() const {
        root()->show();
        // Key events go to an active window, so activation is requested before waiting for the
        // window to be exposed.
        root()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root()));
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) const {
        QTest::keyClick(root(), static_cast<Qt::Key>(k), mods);
        // Settled after the press, so a test can check the outcome on the next line.
        settle();
    }

    std::optional<MainWindow> window_;
};

TEST_F(WindowLogicWindowTest, TwinsFollowTheMode) {
    // Row 0 is the off entry and USB Mic is row 1. The venue list starts directly with a device,
    // so the two indexes cannot be exchanged.
    win().set_speak_input_devices({"关闭", "USB Mic"});
    win().set_speak_input_index(1);
    win().set_venue_speak_input_devices({"Venue Mic"});
    win().set_venue_speak_input_index(0);
    win().set_mic_level(0.3);
    EXPECT_EQ(prop("active_speak_input_name").toString(), "USB Mic");
    // Archive has no devices of its own and keeps reading the meeting's choice.
    win().set_session_mode(SessionMode::Archive);
    EXPECT_EQ(prop("active_speak_input_name").toString(), "USB Mic");
    win().set_session_mode(SessionMode::Venue);
    EXPECT_EQ(prop("active_speak_input_name").toString(), "Venue Mic");
    // The venue level has not been set yet. Zero shows that the meeting's 0.3 is not carried over
    // when the mode changes.
    EXPECT_DOUBLE_EQ(prop("active_mic_level").toDouble(), 0);
    win().set_session_mode(SessionMode::Meeting);
    // Written while the meeting is active: the venue value is stored, but the active level must
    // stay at 0.3.
    win().set_venue_mic_level(0.9);
    EXPECT_DOUBLE_EQ(prop("active_mic_level").toDouble(), 0.3);
}

TEST_F(WindowLogicWindowTest, StartReadinessFollowsServiceKeysAndRoutes) {
    EXPECT_TRUE(flag("service_ready"));  // the managed service needs no key
    win().set_access_mode(ui::AccessMode::PersonalKey);
    EXPECT_FALSE(flag("service_ready"));
    win().set_personal_key_ready(true);
    EXPECT_TRUE(flag("service_ready"));
    // The personal key is still ready at this point, so the false that follows shows that it does
    // not count for a venue.
    win().set_session_mode(SessionMode::Venue);
    EXPECT_FALSE(flag("service_ready"));
    // The venue's own key, as the venue code reports it, is what a venue start needs.
    win().set_venue_key_ready(true);
    EXPECT_TRUE(flag("service_ready"));
    // The same from the other side: losing the personal key leaves a venue with its own key ready.
    win().set_personal_key_ready(false);
    EXPECT_TRUE(flag("service_ready"));
    win().set_venue_key_ready(false);

    win().set_session_mode(SessionMode::Meeting);
    EXPECT_FALSE(win().session_controller().live_routes_ready());
    // The bus path needs its states together: Windows, the bus as the choice and a ready voice
    // output. The check before them shows that the routes were not ready to begin with.
    win().set_windows_platform(true);
    win().set_meeting_bus_selected(true);
    win().set_voice_output_ready(true);
    EXPECT_TRUE(win().session_controller().live_routes_ready());
    // The other states stay as they were. The absent cable alone takes readiness away and brings
    // up the offer to install it.
    win().set_hifi_cable_absent(true);
    EXPECT_FALSE(win().session_controller().live_routes_ready());
    EXPECT_TRUE(flag("hifi_cable_offer_visible"));
    // A running session hides the offer although the cable is still absent.
    win().set_session_active(true);
    EXPECT_FALSE(flag("hifi_cable_offer_visible"));
}

TEST_F(WindowLogicWindowTest, StartUpsKeyFlagGatesTheSignInPrompt) {
    // Start-up sets the flag once it has read the stored key state, whatever it found.
    EXPECT_FALSE(flag("sign_in_required"));
    // Until this is set, being signed out does not yet mean anything: the prompt would flash up
    // for a user whose stored key has not been read. Afterwards the prompt depends on signed_in.
    win().set_startup_state_loaded(true);
    EXPECT_TRUE(win().get_startup_state_loaded());
    EXPECT_TRUE(flag("sign_in_required"));
    win().set_session_mode(SessionMode::Venue);
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · 登录"));  // the sign-in title wins over venue
    win().set_signed_in(true);
    EXPECT_FALSE(flag("sign_in_required"));
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · 会场口译"));
}

TEST_F(WindowLogicWindowTest, BusyFailedAndModeFlagsFollowTheirInputs) {
    win().set_session_active(true);
    // The phase fails while the session flag is still set, so the window is busy and failed at
    // once. Code that reads one of these flags must not take it as ruling out the other.
    vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Failed);
    EXPECT_TRUE(flag("session_busy"));
    EXPECT_TRUE(flag("current_connection_failed"));
    win().set_session_mode(SessionMode::Archive);
    // The start key is off in archive mode, so Control+Return does not reach the start decision
    // there.
    EXPECT_FALSE(win().navigation().start_key_enabled());
}

TEST_F(WindowLogicWindowTest, StartUpWritesTheSettingsPathAndReadsTheErrorLine) {
    win().set_settings_path_text(QStringLiteral("C:/Users/u/AppData/Roaming/Vokari/settings.toml"));
    EXPECT_EQ(text("settings_path_text"), QStringLiteral("C:/Users/u/AppData/Roaming/Vokari/settings.toml"));
    EXPECT_TRUE(win().get_session_error_text().isEmpty());
    win().set_session_error_text(QStringLiteral("语言设置保存失败，请重试"));
    EXPECT_EQ(win().get_session_error_text(), QStringLiteral("语言设置保存失败，请重试"));
}

TEST_F(WindowLogicWindowTest, StatusFollowsThePhaseAndPriceTheStoredChineseTexts) {
    vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Connecting);
    EXPECT_TRUE(flag("live_connecting"));
    EXPECT_EQ(win().session_controller().status_text(), QStringLiteral("正在连接"));
    // The status text is stored when the phase is shown and is not built again on a language
    // change. Connecting must therefore be derived from the phase, since matching on words would
    // break as texts vary.
    win().set_english_ui(true);
    EXPECT_TRUE(flag("live_connecting"));
    EXPECT_EQ(win().session_controller().status_text(), QStringLiteral("正在连接")) << "a shown phase keeps its words";
    EXPECT_EQ(win().get_session_phase(), vokari::ui::SessionPhase::Connecting);
    // A notice covers the connecting line, and the window stops showing it as connecting.
    vokari::ui::show_session_notice(win(), QStringLiteral("正在连接对方音频来源"));
    EXPECT_FALSE(flag("live_connecting"));
    // The notice begins with the same words as the connecting line, so a check on the text would
    // be fooled. The phase has gone to Idle, and that is what ends the connecting state.
    EXPECT_EQ(win().get_session_phase(), vokari::ui::SessionPhase::Idle);
    vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Connecting);
    vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Idle);
    EXPECT_FALSE(flag("live_connecting"));

    // The interface is still English here. The chip goes through its three answers: no audio
    // chosen, then audio without a price, then 12 minutes.
    EXPECT_EQ(text("live_price_text"), "Select audio");
    win().set_speak_input_ready(true);
    EXPECT_EQ(text("live_price_text"), "Pending");
    win().set_price_summary_text("12");
    EXPECT_EQ(text("live_price_text"), "12 min");
    // Unlike the status line, the price is worked out again when the language changes.
    win().set_english_ui(false);
    EXPECT_EQ(text("live_price_text"), "12 分钟");
}

TEST_F(WindowLogicWindowTest, MirrorsFollowTheTranslatorAndTheMode) {
    // The bridge belongs to the QML engine, so it is taken from this window's engine; another
    // engine's bridge would not reach these mirrors.
    auto* bridge = RuntimeTextBridge::instance(qmlEngine(root()));
    // Knows a single sentence and returns all others unchanged, so the checks cannot depend on a
    // real dictionary.
    bridge->set_translate_text([](const QString& t, bool en) { return en && t == "余额不足" ? QString("Low balance") : t; });
    bridge->set_enabled(true);
    win().set_session_error_text("余额不足");
    win().set_voice_settings_error("余额不足");
    EXPECT_EQ(text("session_error_display"), "余额不足");
    // The error texts are not written again. The stored text stays Chinese and the display states
    // follow the switch by themselves.
    bridge->set_to_english(true);
    EXPECT_EQ(text("session_error_display"), "Low balance");
    EXPECT_EQ(text("live_error_text"), "Low balance");
    EXPECT_EQ(text("voice_settings_error_display"), "Low balance");
    win().set_session_mode(SessionMode::Venue);
    // The voice settings error belongs to the meeting side and is blank in the venue, though the
    // stored text is still there.
    EXPECT_EQ(text("voice_settings_error_display"), "");
    bridge->set_to_english(false);
    bridge->set_enabled(false);
}

TEST_F(WindowLogicWindowTest, LabelsAndNodes) {
    win().set_service_provider(ServiceProvider::Qwen);
    EXPECT_EQ(text("active_service_name"), "千问 Live");
    EXPECT_EQ(text("current_voice_label"), "女声 · Tina · 甜美温暖");
    win().set_english_ui(true);
    EXPECT_EQ(text("current_voice_label"), "Female · Tina · Sweet, warm");
    EXPECT_EQ(text("source_language_label"), "Chinese");
    EXPECT_EQ(text("target_language_label"), "English");
    EXPECT_EQ(text("auto_node_label"), "Auto · sign in to check");
    // A region that was found replaces the sign-in hint even though nobody is signed in, and it
    // shows as long as the node choice is automatic.
    win().set_region_choice(FoundRegion::ShanghaiFound);
    EXPECT_EQ(text("service_node_label"), "Auto-Shanghai");
    // An explicit choice wins over the region that was found.
    win().set_service_node_index(ServiceNode::Singapore);
    EXPECT_EQ(text("service_node_label"), "Singapore");
    EXPECT_EQ(text("sms_send_label"), "Send code");
    win().set_sms_cooldown(59);
    EXPECT_EQ(text("sms_send_label"), "Resend (59s)");
}

TEST_F(WindowLogicWindowTest, DevicePickerListsAndCurrentRow) {
    win().set_speak_input_devices({"关闭", "USB Mic"});
    win().set_speak_input_index(1);
    // These three states together pick the list. With the microphone role, in meeting mode, that
    // is the speaking inputs, so both the rows and the current row come from the two lines above.
    screen_sets("device_picker_has_role", true);
    screen_sets("device_picker_role", QVariant::fromValue(DeviceRole::ConsoleMicrophoneRole));
    screen_sets("device_picker_capture", true);
    EXPECT_EQ(prop("device_picker_rows").toStringList(), (QStringList{"关闭", "USB Mic"}));
    EXPECT_EQ(prop("device_picker_selected_row").toInt(), 1);
    // The meeting app's speaker route, with and without a ready cable.
    screen_sets("device_picker_role", QVariant::fromValue(DeviceRole::SpeakerRouteRole));
    EXPECT_EQ(prop("device_picker_rows").toStringList(), QStringList{"你的耳机 · 在 Vokari 中采集会议应用"});
    win().set_hifi_cable_ready(true);
    EXPECT_EQ(prop("device_picker_rows").toStringList().size(), 2);
    // The cable is ready but the bus is not the choice, so the cable row has pushed headphones
    // from row 0 to row 1. Choosing the bus moves the mark to row 0.
    EXPECT_EQ(prop("device_picker_selected_row").toInt(), 1);
    win().set_meeting_bus_selected(true);
    EXPECT_EQ(prop("device_picker_selected_row").toInt(), 0);
}

TEST_F(WindowLogicWindowTest, VoicePickerListsByContext) {
    // Kind 0 follows the provider: the same open list goes from seven Qwen voices to three Doubao
    // ones.
    screen_sets("list_overlay_kind", 0);
    win().set_service_provider(ServiceProvider::Qwen);
    EXPECT_EQ(prop("list_overlay_rows").toStringList().size(), 7);
    win().set_service_provider(ServiceProvider::Doubao);
    EXPECT_EQ(prop("list_overlay_rows").toStringList().size(), 3);
    win().set_doubao_voice_index(2);
    EXPECT_EQ(prop("list_overlay_selected").toInt(), 2);
    // Kind 4 shows the venue's voices, with their own index. The Doubao choice of 2 made above
    // must not show through; it would also be past the end of this list of two.
    screen_sets("list_overlay_kind", 4);
    win().set_venue_voice_options({"Venue A", "Venue B"});
    win().set_venue_voice_index(1);
    EXPECT_EQ(prop("list_overlay_rows").toStringList(), (QStringList{"Venue A", "Venue B"}));
    EXPECT_EQ(prop("list_overlay_selected").toInt(), 1);
}

TEST_F(WindowLogicWindowTest, SetupTipsFollowStepPlatformAndRoute) {
    win().set_windows_platform(true);
    win().set_meeting_bus_selected(true);
    screen_sets("setup_tip_index", 1);
    EXPECT_TRUE(text("setup_tips_body").contains("Hi-Fi Cable Input"));
    win().set_meeting_bus_selected(false);
    EXPECT_TRUE(text("setup_tips_body").contains("扬声器选择耳机"));
    win().set_english_ui(true);
    EXPECT_EQ(text("setup_tips_title"), "Your meeting app's audio");
    // An index that is no step falls back to the preview tip.
    screen_sets("setup_tip_index", -1);
    EXPECT_EQ(text("setup_tips_title"), "Preview your translated voice");
    // Each of the four pictures is in the program.
    for (bool english : {false, true}) {
        win().set_english_ui(english);
        for (bool on_linux : {false, true}) {
            win().set_linux_platform(on_linux);
            const QUrl picture(text("meeting_setup_picture"));
            // The state holds a resource URL, while QFile wants the path form that begins with a
            // colon. Joining the colon to the URL's path makes one from the other.
            EXPECT_TRUE(QFile::exists(QStringLiteral(":") + picture.path())) << picture.toString().toStdString();
        }
    }
    win().set_linux_platform(false);
}

// ---- keyboard

class WindowKeysTest : public WindowLogicWindowTest {
protected:
    // The counters record requests and nothing more. The connected lambdas use this fixture, which
    // works because TearDown destroys the window, and the controller with it, before the fixture
    // goes. Routes are made ready so that, with the managed service, nothing but the state under
    // test can hold back a start.
    void SetUp() override {
        WindowLogicWindowTest::SetUp();
        QObject::connect(&win().session_controller(), &SessionController::start_requested, [this] { ++starts; });
        QObject::connect(&win().session_controller(), &SessionController::stop_requested, [this] { ++stops; });
        win().set_routes_ready(true);
        show();
    }
    // One blocker is a derived state: a screen opens it through the states it follows.
    void set_blocker(std::string_view name, bool on) const {
        if (name == "sign_in_required") {
            // The prompt needs a loaded start-up state and a signed-out user. Signing out first
            // leaves the loaded flag as the one switch for both directions.
            screen_sets("signed_in", false);
            screen_sets("startup_state_loaded", on);
        } else if (name == "meeting_app_example_open") {
            // The example is offered on Windows alone.
            if (on) win().set_windows_platform(true);
            // The name is passed on as a C string. This works because the views are made from
            // string literals, which end in a zero.
            screen_sets(name.data(), on);
            if (!on) win().set_windows_platform(false);
        } else {
            step_sets(name.data(), on);
        }
    }
    // The states their controllers hold, set as their screens set them and read from the
    // controllers; every other state as the window's C++ sets it.
    void step_sets(const char* name, const QVariant& value) const {
        // A view compares the characters; comparing the two pointers would depend on how the
        // literals are stored.
        const std::string_view n = name;
        if (n == "monitor_volume_dragging") return win().devices_controller().set_monitor_volume_dragging(value.toBool());
        screen_sets(name, value);
    }
    QVariant step(const char* name) const {
        const std::string_view n = name;
        if (n == "monitor_volume_dragging") return win().devices_controller().monitor_volume_dragging();
        return prop(name);
    }
    int starts = 0;
    int stops = 0;
};

TEST_F(WindowKeysTest, ControlReturnStartsAndStops) {
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(win().get_session_active());
    EXPECT_EQ(win().session_controller().status_text(), QStringLiteral("正在连接"));
    // The same key stops because the session is now active, and Meta works like Control. Nothing
    // but the counters listens to the requests, so the window itself sets and clears the active
    // flag.
    key(Qt::Key_Return, Qt::MetaModifier);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(win().get_session_active());
    // Return without a modifier must do nothing, otherwise a stray press would start a paid
    // session.
    key(Qt::Key_Return);
    EXPECT_EQ(starts, 1);
}

TEST_F(WindowKeysTest, EachOfTheFifteenBlockersStopsControlReturnAlone) {
    // By the names the keyboard rules give them; the window maps each onto its own entry (the
    // setup popover is the meeting app's example, the volume drag the devices controller's).
    const char* blockers[] = {
        "update_available", "update_required", "session_stopped_visible", "settings_visible",
        "first_run_wizard_open", "sign_in_dialog_open", "sign_in_required", "hifi_guide_open",
        "monitor_volume_dragging", "low_balance", "driver_install_dialog_open", "meeting_app_example_open",
        "cable_installing", "voice_library_open", "postpaid_voice_confirm_visible",
    };
    int expected_starts = 0;
    for (const char* name : blockers) {
        // The volume drag is read from the devices controller and has no property to look up. For
        // the others a wrong name would make the blocker meaningless, so the property's existence
        // is checked first.
        if (std::string_view(name) != "monitor_volume_dragging")
            ASSERT_GE(win().state_holder(name)->metaObject()->indexOfProperty(name), 0) << name;
        set_blocker(name, true);
        settle();
        // Makes sure that the blocker is really on. Without this, a start held back for some other
        // reason would look like success.
        ASSERT_TRUE(step(name).toBool()) << name;
        key(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(starts, expected_starts) << name;
        EXPECT_FALSE(win().get_session_active()) << name;
        set_blocker(name, false);
        settle();
        key(Qt::Key_Return, Qt::ControlModifier);  // alone, it was the only thing in the way
        EXPECT_EQ(starts, ++expected_starts) << name;
        // Stops the session that the press before it started. The next blocker must begin from
        // idle, since an active session turns the same key into a stop.
        key(Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(win().get_session_active()) << name;
    }
}

TEST_F(WindowKeysTest, ControlReturnReachesTheWindowBeforeAFocusedTextField) {
    QQmlComponent component(qmlEngine(root()));
    component.setData("import QtQuick\nTextInput { width: 200; height: 30; property int returns: 0; onAccepted: ++returns }",
                      QUrl());
    auto* field = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(field, nullptr) << component.errorString().toStdString();
    // An item made from a component has no place in the scene until it gets a visual parent, and
    // without one it cannot take the focus.
    field->setParentItem(root()->contentItem());
    field->forceActiveFocus();
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(starts, 1);
    // The field has the focus but saw no Return, so the window's shortcut was served first. The
    // plain Return that follows goes to the field and does not start anything.
    EXPECT_EQ(field->property("returns").toInt(), 0);
    key(Qt::Key_Return);
    EXPECT_EQ(field->property("returns").toInt(), 1);
    EXPECT_EQ(starts, 1);
    // The caller owns an object returned by create, and it is deleted while the window and its
    // engine still exist.
    delete field;
}

TEST_F(WindowKeysTest, ControlReturnWithoutAUsableServiceAsksForOne) {
    // With the managed service given up and no personal key stored, the press leads to a request
    // for a service instead of a start.
    win().set_access_mode(ui::AccessMode::PersonalKey);
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(win().get_session_active());
    // Signed out, the request asks for the sign-in options first.
    EXPECT_TRUE(prop("sign_in_dialog_open").toBool());
}

TEST_F(WindowKeysTest, ControlReturnRespectsModeRoutesAndBlockers) {
    win().set_session_mode(SessionMode::Archive);
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(starts, 0);
    win().set_session_mode(SessionMode::Meeting);
    win().set_routes_ready(false);
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(starts, 0);
    // The refused start explains itself in the error line; in archive mode the key was simply off.
    EXPECT_EQ(text("session_error_text"), "请检查音频设备");
    win().set_routes_ready(true);
    win().set_cable_installing(true);
    // The shortcut's enabled state is derived, so the change has to settle before the press can
    // see it.
    settle();
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(starts, 0);
    win().set_cable_installing(false);
    win().set_update_available(true);
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(starts, 0);
}

TEST_F(WindowKeysTest, EscapeClosesTheTopMostThingFirst) {
    win().set_update_available(true);
    win().set_settings_visible(true);
    settle();
    // One press closes one thing. The update dialog takes this one itself, and settings beneath it
    // must survive until the second press.
    key(Qt::Key_Escape);
    EXPECT_FALSE(prop("update_available").toBool());
    EXPECT_TRUE(prop("settings_visible").toBool());
    key(Qt::Key_Escape);
    EXPECT_FALSE(prop("settings_visible").toBool());
}

TEST_F(WindowKeysTest, EscapeTakesEachThingBeforeTheNextInThePriorityList) {
    // Each step of the list, open together with the step after it: one Escape closes only the first.
    // The two voice dialogs do not enable the shortcut themselves, so one flag below them does.
    struct Step {
        // The closed value is what the state should be after Escape, not simply false. For the
        // install prompt it is true, which stands for a press that is swallowed.
        const char* name;
        QVariant open;
        QVariant closed;
    };
    const Step list[] = {
        {"update_available", true, false},
        {"session_stopped_visible", true, false},
        {"sign_in_dialog_open", true, false},
        {"postpaid_voice_confirm_visible", true, false},
        {"voice_training_open", true, false},
        {"reference_reading_active", true, false},
        {"voice_library_open", true, false},
        {"monitor_volume_dragging", true, false},
        {"delete_record_dialog_open", true, false},
        {"low_balance", true, false},
        // Only its buttons close the install prompt: Escape stops there and closes nothing.
        {"driver_install_dialog_open", true, true},
        {"list_overlay_open", true, false},
        {"device_picker_open", true, false},
        {"language_picker_open", true, false},
        {"service_picker_open", true, false},
        {"settings_visible", true, false},
    };
    // Checks neighbours in pairs, which is enough to fix the whole order. The last entry has no
    // successor and so appears just as the lower one of a pair.
    for (std::size_t i = 0; i + 1 < std::size(list); ++i) {
        const Step& first = list[i];
        const Step& next = list[i + 1];
        const bool needs_enabler = std::string_view(first.name) == "voice_training_open";
        // Neither of the two voice dialogs switches the shortcut on. The install prompt does, it
        // ranks below both, and Escape does not close it, so it can stay open without changing the
        // outcome.
        if (needs_enabler) screen_sets("driver_install_dialog_open", true);
        step_sets(next.name, next.open);
        step_sets(first.name, first.open);
        settle();
        // Both must be open before the press. If opening one closed the other, the check after
        // Escape would prove nothing about their order.
        ASSERT_EQ(step(first.name), first.open) << first.name << " with " << next.name;
        ASSERT_EQ(step(next.name), next.open) << next.name << " with " << first.name;
        key(Qt::Key_Escape);
        EXPECT_EQ(step(first.name), first.closed) << first.name;
        EXPECT_EQ(step(next.name), next.open) << next.name << " after " << first.name;
        // When the lower one is the install prompt its closed value is true, so it stays open into
        // the next round, where it is the upper one. The line that follows then clears it by hand,
        // because Escape will not.
        step_sets(next.name, next.closed);
        if (first.closed == first.open) step_sets(first.name, false);
        if (needs_enabler) screen_sets("driver_install_dialog_open", false);
        settle();
    }
}

TEST_F(WindowKeysTest, TheVoiceDialogsAloneDoNotEnableEscape) {
    for (const char* name : {"voice_training_open", "reference_reading_active"}) {
        screen_sets(name, true);
        settle();
        key(Qt::Key_Escape);
        // The dialog is still open, so the press did not reach the window's own Escape rule.
        EXPECT_TRUE(flag(name)) << name;
        screen_sets(name, false);
        settle();
    }
}

TEST_F(WindowKeysTest, RequiredUpdateSwallowsEscape) {
    win().set_update_available(true);
    // A required update cannot be dismissed, and the press must not pass through to settings
    // underneath either. Both states stay as they were.
    win().set_update_required(true);
    win().set_settings_visible(true);
    settle();
    key(Qt::Key_Escape);
    EXPECT_TRUE(prop("update_available").toBool());
    EXPECT_TRUE(prop("settings_visible").toBool());
}

TEST_F(WindowKeysTest, ServicePickerCycleAndCommit) {
    win().set_signed_in(true);
    screen_sets("service_picker_highlight", 0);
    screen_sets("service_picker_open", true);
    settle();
    key(Qt::Key_Down);
    // The highlight holds an entry's value and not its row. Down goes from 0 to 5, then round to
    // 3, and Up from 3 comes back to 5. Adding or subtracting one would land on values that are
    // not next to each other in the picker.
    EXPECT_EQ(prop("service_picker_highlight").toInt(), 5);
    key(Qt::Key_Down);
    EXPECT_EQ(prop("service_picker_highlight").toInt(), 3);
    key(Qt::Key_Up);
    EXPECT_EQ(prop("service_picker_highlight").toInt(), 5);
    key(Qt::Key_Return);
    // Entry 5 is not a service: choosing it closes the picker and opens settings on page 0.
    EXPECT_TRUE(prop("settings_visible").toBool());
    EXPECT_EQ(prop("settings_page").toInt(), 0);
    EXPECT_FALSE(prop("service_picker_open").toBool());
}

TEST_F(WindowKeysTest, VoicePickerTabLeavesAndCounts) {
    screen_sets("list_overlay_kind", 1);
    screen_sets("list_overlay_open", true);
    settle();
    key(Qt::Key_Down);
    EXPECT_EQ(prop("list_overlay_highlight").toInt(), 1);
    // From row 1 the first Up goes to row 0 and the second goes past the top.
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(prop("list_overlay_highlight").toInt(), 6);  // wrapped to the last of seven Qwen voices
    // Leaving by Tab closes the list, records the direction and raises a counter. A counter
    // changes on each press, so two presses in the same direction are still seen as two events.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(prop("list_overlay_open").toBool());
    EXPECT_TRUE(prop("tab_backward").toBool());
    EXPECT_EQ(prop("list_overlay_tab_count").toInt(), 1);
}

TEST_F(WindowKeysTest, PlainTabOutOfTheSettingsVoicePickerFocusesTheSettingsWindow) {
    win().set_settings_visible(true);
    settle();
    QQuickItem* settings = layer(6);
    ASSERT_NE(settings, nullptr);
    // The settings window stands in a popup, its elements in the popup's content in the
    // window's overlay.
    auto* popup = settings->property("dialog_popup").value<QObject*>();
    // Focus has to be looked for in the popup's content, since the layer's own item is not the
    // parent of the elements inside the popup.
    ASSERT_NE(popup, nullptr);
    auto* content = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    auto settings_has_focus = [&] { return content->isAncestorOf(root()->activeFocusItem()); };
    auto open_picker = [&] {
        screen_sets("list_overlay_kind", 0);
        screen_sets("list_overlay_open", true);
        settle();
    };
    open_picker();
    // Going backward raises the counter but leaves settings without the focus. The plain Tab
    // below, from the same list, is what moves it there.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(prop("list_overlay_tab_count").toInt(), 1);
    EXPECT_FALSE(settings_has_focus());
    open_picker();
    key(Qt::Key_Tab);
    EXPECT_EQ(prop("list_overlay_tab_count").toInt(), 2);
    EXPECT_TRUE(settings_has_focus());
    // From another context the focus stays where the window puts it.
    root()->contentItem()->forceActiveFocus();
    // The focus was just taken away from settings, so a false at the end means that Tab out of
    // kind 1 did not bring it back.
    screen_sets("list_overlay_kind", 1);
    screen_sets("list_overlay_open", true);
    settle();
    key(Qt::Key_Tab);
    EXPECT_FALSE(settings_has_focus());
}

// ---- layers

TEST_F(WindowLogicWindowTest, NodePickerIsPlacedUnderItsAnchorAndChoosesANode) {
    // Stays at -1 until the controller asks for a node, so a choice that was not sent cannot be
    // taken for node 0.
    int chosen = -1;
    QObject::connect(&win().service_keys(), &ServiceKeysController::service_node_requested, [&](ServiceNode node) { chosen = static_cast<int>(node); });
    show();
    root()->resize(600, 400);
    // The row that opens it, near the window's bottom right corner.
    QQuickItem opener(root()->contentItem());
    // The opener ends at y 376, too low for the card beneath it in a window 400 high, so the card
    // is held at 256. In the same way x 500 is pulled back to 600 - 260 = 340.
    opener.setPosition({500, 346});
    opener.setSize({80, 30});
    // Handed over as the workspace's route row hands itself over.
    ASSERT_TRUE(QMetaObject::invokeMethod(layer(0), "node_picker_opening", Q_ARG(QQuickItem*, &opener)));
    // Opened after the anchor has been handed over, because the card's place is worked out from
    // it.
    screen_sets("region_picker_open", true);
    settle();
    QQuickItem* card = child(layer(1), "card");
    ASSERT_NE(card, nullptr);
    EXPECT_DOUBLE_EQ(card->x(), 340);
    EXPECT_DOUBLE_EQ(card->y(), 256);
    // Three presses on three entries: a wrapping highlight would be back where it started, while
    // this one stops at the last entry, 2.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(prop("node_picker_highlight").toInt(), 2);
    key(Qt::Key_Return);
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(prop("region_picker_open").toBool());
    // Choosing closes the picker and unloads its layer, so no card is left behind in the scene.
    EXPECT_EQ(layer(1), nullptr);
}

TEST_F(WindowLogicWindowTest, InstallOverlayCoversTheWindowWhileInstalling) {
    root()->resize(1000, 700);
    win().set_windows_platform(false);
    win().set_english_ui(true);
    win().set_cable_installing(true);
    settle();
    QQuickItem* overlay = layer(18);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->width(), 1000);
    EXPECT_EQ(overlay->height(), 700);
    EXPECT_EQ(child(overlay, "title")->property("text").toString(), "Installing virtual devices");
    EXPECT_TRUE(child(overlay, "body")->property("text").toString().contains("macOS"));
    QQuickItem* card = child(overlay, "card");
    // Centred to within one pixel, which leaves room for positions rounded to whole pixels.
    EXPECT_NEAR(card->x() + card->width() / 2, 500, 1);
    EXPECT_NEAR(card->y() + card->height() / 2, 350, 1);
    // Switched while the overlay is on screen, so the card has to follow the theme live and not
    // just when it is built.
    win().global_theme().set_dark_mode(true);
    EXPECT_EQ(card->property("color").value<QColor>(), QColor("#2A2A2A"));
    win().set_cable_installing(false);
    settle();
    // The overlay has no button to press in this test; it goes when the installing state ends.
    EXPECT_EQ(layer(18), nullptr);
}

}  // namespace
}  // namespace vokari::ui
