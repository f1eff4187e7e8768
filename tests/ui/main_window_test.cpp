// The typed facade on the real window (offscreen): accessors, controllers, handles, posting, the
// change reactions and the layers.
#include "main_window_fixture.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/voices_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"
#include "vokari/ui/interface_font.hpp"
#include "vokari/ui/state_watch.hpp"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vokari::ui {
namespace {

using test::MainWindowTest;

// The type loader finds no cycle while it loads the window's QML: two QML singletons of the module
// that import it wait on each other, and the warning would be printed on every start.
TEST(MainWindowLoading, FindsNoCycleBetweenTheModulesSingletons) {
    static std::vector<std::string>* seen = nullptr;
    std::vector<std::string> messages;
    seen = &messages;
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg && seen) seen->push_back(text.toStdString());
    });
    {
        auto made = MainWindow::create();
        ASSERT_TRUE(made.has_value()) << made.error().message;
    }
    qInstallMessageHandler(before);
    seen = nullptr;
    for (const auto& m : messages) EXPECT_EQ(m.find("Cyclic dependency"), std::string::npos) << m;
}

TEST_F(MainWindowTest, StartsWithTheChromeAndTheStartValues) {
    EXPECT_EQ(root()->width(), 1280);
    EXPECT_EQ(root()->height(), 880);
    EXPECT_EQ(root()->minimumWidth(), 980);
    EXPECT_EQ(root()->minimumHeight(), 760);
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · 会议翻译"));
    EXPECT_EQ(root()->color(), QColor(250, 250, 250));
    EXPECT_FALSE(root()->icon().isNull());
    EXPECT_EQ(prop("account_name").toString(), QStringLiteral("未登录"));
    EXPECT_EQ(prop("listen_source_index").toInt(), 1);
    EXPECT_EQ(prop("monitor_volume").toInt(), 15);
    EXPECT_EQ(prop("access_mode").value<AccessMode>(), AccessMode::Managed);
    EXPECT_EQ(prop("ui_font_family").toString(), QStringLiteral("PingFang SC"));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Inter Display")));
    // Only the workspace shows before the application writes anything.
    EXPECT_NE(layer(0), nullptr);
    for (int slot = 1; slot < 25; ++slot) EXPECT_EQ(layer(slot), nullptr) << "layer " << slot;
}

TEST_F(MainWindowTest, TitleFollowsSignInModeAndLanguage) {
    // The page the user is on: the history and the setup wizard name themselves.
    win().set_session_mode(SessionMode::Archive);
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · 历史记录"));
    win().set_first_run_wizard_open(true);
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · 设置向导"));
    win().set_english_ui(true);
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · Setup"));
    win().set_first_run_wizard_open(false);
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · History"));
    win().set_english_ui(false);
    win().set_session_mode(SessionMode::Venue);
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · 会场口译"));
    win().set_english_ui(true);
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · Venue interpretation"));
    win().set_startup_state_loaded(true);
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · Sign in"));
}

// The program asks the controllers, never the window's states: each answer is the state as it
// stands, whoever wrote it last.
TEST_F(MainWindowTest, ControllersAnswerTheProgramWithTheirStatesAsTheyStand) {
    const MainWindow& w = win();
    const std::vector<std::pair<const char*, std::function<bool()>>> cases{
        {"session_active", [&] { return w.session_controller().is_running(); }},
        {"session_started", [&] { return w.session_controller().has_started(); }},
        {"start_pending", [&] { return w.session_controller().start_held(); }},
        {"audio_preparing", [&] { return w.session_controller().preparing_audio(); }},
        {"venue_live", [&] { return w.venue_controller().is_live(); }},
        {"english_ui", [&] { return w.navigation().english_ui(); }},
        {"signed_in", [&] { return w.account_controller().is_signed_in(); }},
        {"phone_login_busy", [&] { return w.account_controller().phone_login_busy(); }},
        {"hifi_guide_open", [&] { return w.wizard_controller().hifi_guide_open(); }},
        {"settings_visible", [&] { return w.settings_controller().settings_visible(); }},
        {"meeting_bus_selected", [&] { return w.devices_controller().meeting_bus_selected(); }},
        {"voice_query_postpaid", [&] { return w.voices_controller().query_postpaid(); }},
    };
    for (const auto& [state, answer] : cases) {
        for (const bool v : {true, false}) {
            screen_sets(state, v);
            EXPECT_EQ(answer(), v) << state << " " << v;
        }
    }

    w.set_session_mode(SessionMode::Venue);
    w.set_service_provider(ServiceProvider::Qwen);
    w.set_venue_service_provider(ServiceProvider::Gemini);
    w.set_session_error_text(QStringLiteral("麦克风不可用"));
    EXPECT_EQ(w.session_controller().mode(), SessionMode::Venue);
    EXPECT_EQ(w.account_controller().service_provider(), ServiceProvider::Qwen);
    EXPECT_EQ(w.venue_controller().chosen_service(), ServiceProvider::Gemini);
    EXPECT_EQ(w.session_controller().error_text(), QStringLiteral("麦克风不可用"));
    for (const AccessMode mode : {AccessMode::PersonalKey, AccessMode::Managed}) {
        w.set_access_mode(mode);
        EXPECT_EQ(w.account_controller().access_mode(), mode);
    }
}

TEST_F(MainWindowTest, BackgroundFollowsTheTheme) {
    win().global_theme().set_dark_mode(true);
    EXPECT_EQ(root()->color(), QColor(31, 31, 31));
}

TEST_F(MainWindowTest, SetterReplacesTheStartBindingForGood) {
    EXPECT_EQ(win().session_controller().status_text(), QStringLiteral("准备就绪"));
    win().set_english_ui(true);
    EXPECT_EQ(win().session_controller().status_text(), QStringLiteral("Ready"));
    vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Idle);
    win().set_english_ui(false);
    EXPECT_EQ(win().session_controller().status_text(), QStringLiteral("空闲"));

    win().set_ui_font_family(QStringLiteral("Noto Sans"));
    win().set_windows_platform(true);
    EXPECT_EQ(prop("ui_font_family").toString(), QStringLiteral("Noto Sans"));
}

// The landing's display typeface has no Chinese: its Chinese comes from the interface font, as on
// every later screen, whichever font that is.
TEST_F(MainWindowTest, DisplayTypefaceWritesChineseInTheInterfaceFont) {
    const auto han_face = [] {
        QFont font(QStringLiteral("Inter Display"));
        font.setPixelSize(16);
        QTextLayout layout(QStringLiteral("Hello 语言不同"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList faces;
        for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName();
        return faces;
    };
    const QString family = QStringLiteral("Noto Sans CJK SC");
    win().set_ui_font_family(family);
    const QStringList faces = han_face();
    EXPECT_TRUE(faces.contains(QStringLiteral("Inter Display"))) << faces.join(u',').toStdString();
    EXPECT_TRUE(faces.contains(family)) << faces.join(u',').toStdString();
}

// A Chinese interface face goes behind its Latin lead in the window's font; a text that names the
// lead alone (the window's default family, as the paragraph text takes it) still writes its Han in
// the interface face, not in a fallback the system picks.
TEST_F(MainWindowTest, TheWindowFontLeadsWithALatinFace) {
    const QString family = QStringLiteral("Noto Sans CJK SC");
    if (!QFontDatabase::hasFamily(family)) GTEST_SKIP() << "no Chinese face installed";
    win().set_ui_font_family(family);
    const QStringList families = QGuiApplication::font().families();
    ASSERT_EQ(families, vokari::ui::interface_families(family));
    ASSERT_EQ(families.size(), 2);
    QFont lead_only(families.first());
    lead_only.setPixelSize(13);
    QTextLayout layout(QStringLiteral("设置密钥"), lead_only);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) EXPECT_EQ(run.rawFont().familyName(), family);
}

TEST_F(MainWindowTest, BoundListsFollowTheLanguageUntilWritten) {
    win().set_english_ui(true);
    EXPECT_EQ(prop("listen_sources").toStringList(),
              (QStringList{QStringLiteral("Close"), QStringLiteral("System audio (all apps)")}));
    win().set_listen_sources({QStringLiteral("甲")});
    win().set_english_ui(false);
    EXPECT_EQ(prop("listen_sources").toStringList(), QStringList{QStringLiteral("甲")});
}

TEST_F(MainWindowTest, EqualWriteIsInvisible) {
    QSignalSpy flag(win().state_holder("session_active"), notify_of("session_active"));
    QSignalSpy rows(win().state_holder("caption_rows"), notify_of("caption_rows"));
    const std::vector<CaptionRow> captions{{QStringLiteral("你好"), QStringLiteral("Hello"), true}};

    win().set_session_active(false);
    win().set_session_active(false);
    win().set_caption_rows(captions);
    win().set_caption_rows(captions);
    EXPECT_EQ(flag.count(), 0);
    EXPECT_EQ(rows.count(), 1);
    win().set_session_active(true);
    EXPECT_EQ(flag.count(), 1);
}

// A state the screens only read has no WRITE: a declaration that sets it does not compile, and a
// script's assignment is refused at run time and leaves the value the window's C++ wrote.
TEST_F(MainWindowTest, TheScreensCannotWriteAStateTheyOnlyRead) {
    QQmlEngine* engine = qmlEngine(root());
    ASSERT_NE(engine, nullptr);
    QQmlComponent declared(engine);
    declared.setData("import Vokari.Ui\nInterfaceWindow { session.session_title: \"09:30\" }", QUrl());
    EXPECT_TRUE(declared.isError());
    EXPECT_TRUE(declared.errorString().contains(QStringLiteral("read-only"))) << declared.errorString().toStdString();

    win().set_session_title(QStringLiteral("09:30"));
    QQmlComponent script(engine);
    script.setData("import QtQuick\nQtObject {\n property QtObject target\n"
                   " function write(name, value) { try { target[name] = value; return true } catch (e) { return false } }\n}",
                   QUrl());
    std::unique_ptr<QObject> writer(script.create());
    ASSERT_TRUE(writer) << script.errorString().toStdString();
    const struct {
        const char* state;
        QVariant value;
        bool taken;
    } cases[] = {
        {"session_title", QStringLiteral("10:00"), false},
        // the interface language, which the screens switch through their controller
        {"english_ui", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const QVariant before = prop(c.state);
        writer->setProperty("target", QVariant::fromValue(win().state_holder(c.state)));
        QVariant taken;
        ASSERT_TRUE(QMetaObject::invokeMethod(writer.get(), "write", Q_RETURN_ARG(QVariant, taken),
                                              Q_ARG(QVariant, QString::fromLatin1(c.state)), Q_ARG(QVariant, c.value)));
        EXPECT_EQ(taken.toBool(), c.taken);
        EXPECT_EQ(prop(c.state), c.taken ? c.value : before);
    }
    // The control: the same script writes a property that is no state.
    QObject plain;
    plain.setObjectName(QStringLiteral("before"));
    writer->setProperty("target", QVariant::fromValue(&plain));
    QVariant taken;
    ASSERT_TRUE(QMetaObject::invokeMethod(writer.get(), "write", Q_RETURN_ARG(QVariant, taken),
                                          Q_ARG(QVariant, QStringLiteral("objectName")), Q_ARG(QVariant, QStringLiteral("after"))));
    EXPECT_TRUE(taken.toBool());
    EXPECT_EQ(plain.objectName(), QStringLiteral("after"));
}

TEST_F(MainWindowTest, ModelIsReplacedWhole) {
    win().set_caption_rows({{QStringLiteral("a"), QStringLiteral("A"), true}, {QStringLiteral("b"), QStringLiteral("B"), false}});
    win().set_caption_rows({{QStringLiteral("c"), QStringLiteral("C"), false}});
    const auto shown = rows<CaptionRow>("caption_rows");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (CaptionRow{QStringLiteral("c"), QStringLiteral("C"), false}));

    const std::vector<VenueVoiceRow> outputs{{{QStringLiteral("耳机"), QStringLiteral("音箱")}, 1, -1}};
    win().set_venue_voice_rows(outputs);
    EXPECT_EQ(rows<VenueVoiceRow>("venue_voice_rows"), outputs);
}

TEST_F(MainWindowTest, EnumsReachTheWindowAsTheirNumbers) {
    win().set_service_provider(ServiceProvider::Qwen);
    EXPECT_EQ(prop("service_provider").toInt(), 3);
    EXPECT_EQ(win().get_service_provider(), ServiceProvider::Qwen);
    screen_sets("service_node_index", 2);
    EXPECT_EQ(win().get_service_node_index(), ServiceNode::Singapore);
}

// A screen's request reaches the application through the controller the window holds: the
// object a screen calls is the one the facade hands out, and a call carries its arguments.
TEST_F(MainWindowTest, TheScreensRequestsReachTheApplicationThroughTheWindowsControllers) {
    auto* settings = root()->property("settings_controller").value<SettingsController*>();
    ASSERT_EQ(settings, &win().settings_controller());
    QStringList copied;
    QObject::connect(settings, &SettingsController::copy_requested, [&](const QString& text) { copied.append(text); });
    QMetaObject::invokeMethod(settings, "copy_text", Q_ARG(QString, QStringLiteral("from a screen")));
    win().settings_controller().copy_text(QStringLiteral("from the application"));
    EXPECT_EQ(copied, (QStringList{QStringLiteral("from a screen"), QStringLiteral("from the application")}));

    auto* venue = root()->property("venue_controller").value<VenueController*>();
    ASSERT_EQ(venue, &win().venue_controller());
    std::vector<std::tuple<int, VenueField, int>> chosen;
    QObject::connect(venue, &VenueController::venue_output_choice_requested,
                     [&](int output, VenueField field, int choice) { chosen.emplace_back(output, field, choice); });
    QMetaObject::invokeMethod(venue, "set_venue_output_choice", Q_ARG(int, 1),
                              Q_ARG(vokari::ui::VenueField, VenueField::VenueTargetLanguageField), Q_ARG(int, 2));
    EXPECT_EQ(chosen, (std::vector<std::tuple<int, VenueField, int>>{{1, VenueField::VenueTargetLanguageField, 2}}));
}

// The window's controllers are made once by its C++, beside its state objects: the screens and the
// program reach the same ones, and the navigation's account requests reach the program through the
// account controller.
TEST_F(MainWindowTest, TheControllersAreTheWindowsOwnMembersMadeWithItsStates) {
    const std::vector<std::pair<const char*, QObject*>> members{
        {"session_controller", &win().session_controller()}, {"service_keys", &win().service_keys()},
        {"account_controller", &win().account_controller()}, {"wizard_controller", &win().wizard_controller()},
        {"navigation", &win().navigation()},                 {"history_controller", &win().history_controller()},
        {"devices_controller", &win().devices_controller()}, {"voices_controller", &win().voices_controller()},
        {"settings_controller", &win().settings_controller()}, {"venue_controller", &win().venue_controller()}};
    // Owned by the window's states, not by a QML item; the session's and the devices' state objects
    // by their own controllers.
    QObject* states = win().session_controller().parent();
    ASSERT_NE(states, nullptr);
    EXPECT_TRUE(states->inherits("vokari::ui::WindowStates"));
    EXPECT_EQ(win().state_holder("session_active")->parent(), &win().session_controller());
    EXPECT_EQ(win().state_holder("device_picker_open")->parent(), &win().devices_controller());
    for (const auto& [name, controller] : members) {
        SCOPED_TRACE(name);
        EXPECT_EQ(root()->property(name).value<QObject*>(), controller);
        EXPECT_EQ(controller->parent(), states);
    }
    const std::vector<std::pair<void (NavigationController::*)(), void (AccountController::*)()>> handed{
        {&NavigationController::sign_in_cancelled, &AccountController::sign_in_cancel_requested},
        {&NavigationController::google_bind_cancelled, &AccountController::google_bind_cancel_requested},
        {&NavigationController::account_sync_requested, &AccountController::account_sync_requested},
        {&NavigationController::sign_in_options_requested, &AccountController::sign_in_options_requested}};
    for (const auto& [told, heard] : handed) {
        int heard_count = 0;
        const auto connection = QObject::connect(&win().account_controller(), heard, [&] { ++heard_count; });
        emit (win().navigation().*told)();
        QObject::disconnect(connection);
        EXPECT_EQ(heard_count, 1);
    }
    // The objects the screens bind the account's, the account page's, the shell's and the dialogs'
    // states to are the ones their controllers make and alone write.
    const std::vector<std::pair<const char*, QObject*>> made_by{
        {"signed_in", &win().account_controller()}, {"account_syncing", &win().account_controller()},
        {"english_ui", &win().navigation()},        {"update_available", &win().navigation()}};
    for (const auto& [state, controller] : made_by) {
        SCOPED_TRACE(state);
        ASSERT_NE(win().state_holder(state), nullptr);
        EXPECT_EQ(win().state_holder(state)->parent(), controller);
    }
}

// A watch of typed state names follows each through its state object: inside the write, or once
// on the next turn for all of a turn's changes; an equal write tells nothing.
TEST_F(MainWindowTest, AWatchFollowsTheStatesItNamesThroughTheirObjects) {
    int at_once = 0;
    int next_turn = 0;
    StateWatch now(win(), {WatchedState::session_mode, WatchedState::english_ui, WatchedState::signed_in},
                   StateWatch::Delivery::AtOnce, [&] { ++at_once; });
    StateWatch later(win(), {WatchedState::session_mode, WatchedState::english_ui, WatchedState::signed_in},
                     StateWatch::Delivery::NextTurn, [&] { ++next_turn; });
    EXPECT_TRUE(now.complete());
    EXPECT_TRUE(later.complete());
    win().set_session_mode(SessionMode::Venue);
    win().set_english_ui(true);
    win().set_signed_in(true);
    win().set_signed_in(true);
    EXPECT_EQ(at_once, 3);
    EXPECT_EQ(next_turn, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(next_turn, 1);
    // A state it does not name tells nothing.
    win().set_monitor_volume(40);
    QCoreApplication::processEvents();
    EXPECT_EQ(at_once, 3);
    EXPECT_EQ(next_turn, 1);
}

TEST_F(MainWindowTest, TheAccountPageOpensWithASyncOnlyWhenSignedIn) {
    int syncs = 0;
    QObject::connect(&win().account_controller(), &AccountController::account_sync_requested, [&] { ++syncs; });
    win().navigation().open_account_settings();
    EXPECT_EQ(prop("settings_page").toInt(), 3);
    EXPECT_TRUE(prop("settings_visible").toBool());
    EXPECT_EQ(syncs, 0);  // signed out: no sync
    win().set_signed_in(true);
    win().navigation().open_account_settings();
    EXPECT_EQ(syncs, 1);
}

TEST_F(MainWindowTest, WeakHandleWorksOnlyOnTheUiThreadAndWhileTheWindowLives) {
    const MainWindowWeak weak = win().as_weak();
    ASSERT_TRUE(weak.upgrade().has_value());
    EXPECT_TRUE(*weak.upgrade() == win());

    bool upgraded_elsewhere = true;
    std::thread([&] { upgraded_elsewhere = weak.upgrade().has_value(); }).join();
    EXPECT_FALSE(upgraded_elsewhere);
    EXPECT_TRUE(weak.upgrade().has_value());  // moved back, it works again

    // Copies made and dropped on several threads keep the window alive exactly as long as the
    // strong handle.
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([weak] {
            for (int k = 0; k < 1000; ++k) {
                MainWindowWeak copy = weak;
                (void)copy;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_TRUE(weak.upgrade().has_value());
    window_.reset();
    EXPECT_FALSE(weak.upgrade().has_value());
}

// A group's new receiver deletes its earlier one, and with it the connections made to it; the
// other groups' receivers stay. All of them go with the window.
TEST_F(MainWindowTest, AHandlerGroupsNewReceiverReplacesOnlyItsOwn) {
    const QPointer<QObject> history = handler_receiver(win(), HandlerGroup::History);
    const QPointer<QObject> venue = handler_receiver(win(), HandlerGroup::Venue);
    ASSERT_TRUE(history && venue);
    EXPECT_NE(history.data(), venue.data());
    EXPECT_EQ(history->parent(), static_cast<QObject*>(root()));
    int heard = 0;
    QObject::connect(&win().settings_controller(), &SettingsController::copy_requested, history.data(),
                     [&heard](const QString&) { ++heard; });
    emit win().settings_controller().copy_requested(QStringLiteral("a"));
    EXPECT_EQ(heard, 1);

    const QPointer<QObject> again = handler_receiver(win(), HandlerGroup::History);
    EXPECT_TRUE(history.isNull());
    EXPECT_TRUE(again && venue);
    emit win().settings_controller().copy_requested(QStringLiteral("b"));
    EXPECT_EQ(heard, 1) << "the earlier receiver's connection went with it";

    window_.reset();
    EXPECT_TRUE(again.isNull());
    EXPECT_TRUE(venue.isNull());
}

TEST_F(MainWindowTest, ClosurePostedForAGoneWindowDoesNothing) {
    const MainWindowWeak weak = win().as_weak();
    std::atomic<int> ran{0};
    std::thread([&] {
        post_to_ui([weak, &ran] {
            if (auto w = weak.upgrade()) w->session_controller().show_status_line(QStringLiteral("late"));
            ++ran;
        });
    }).join();
    window_.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), 1);
}

// Reactions.

TEST_F(MainWindowTest, ReactionsRunAfterTheWriteNotInsideIt) {
    screen_sets("region_picker_open", true);
    win().set_signed_in(true);
    settle();
    win().set_signed_in(false);
    EXPECT_TRUE(prop("region_picker_open").toBool());  // not yet
    settle();
    EXPECT_FALSE(prop("region_picker_open").toBool());
}

TEST_F(MainWindowTest, SigningOutCancelsAPreparationSigningInDoesNot) {
    win().set_audio_preparing(true);
    win().set_signed_in(true);
    settle();
    EXPECT_TRUE(win().get_audio_preparing());
    win().set_signed_in(false);
    settle();
    EXPECT_FALSE(win().get_audio_preparing());
}

TEST_F(MainWindowTest, AWriteThatFlipsAndFlipsBackWithinOneTurnRunsNoReaction) {
    int finished = 0;
    QObject::connect(&win().history_controller(), &HistoryController::open_session_finish_requested, [&] { ++finished; });
    win().set_session_active(true);
    win().set_session_active(false);
    settle();
    EXPECT_EQ(finished, 0);
    win().set_session_active(true);
    settle();
    win().set_session_active(false);
    settle();
    EXPECT_EQ(finished, 1);
}

TEST_F(MainWindowTest, ReactionsRunOnTheNextTurnOfTheLoop) {
    int modes = 0;
    QObject::connect(&win().session_controller(), &SessionController::session_mode_entered, [&](SessionMode) { ++modes; });
    win().set_session_mode(SessionMode::Venue);
    QCoreApplication::processEvents();
    EXPECT_EQ(modes, 1);
}

TEST_F(MainWindowTest, ModeChangeClosesPickersAndTellsTheApplication) {
    std::vector<int> modes;
    int profile_refreshes = 0;
    QObject::connect(&win().session_controller(), &SessionController::session_mode_entered,
                     [&](SessionMode mode) { modes.push_back(static_cast<int>(mode)); });
    QObject::connect(&win().account_controller(), &AccountController::profile_refresh_requested, [&] { ++profile_refreshes; });
    for (const char* flag : {"service_picker_open", "language_picker_open", "device_picker_open", "list_overlay_open"})
        screen_sets(flag, true);
    win().set_session_mode(SessionMode::Archive);
    settle();
    for (const char* flag : {"service_picker_open", "language_picker_open", "device_picker_open", "list_overlay_open"})
        EXPECT_FALSE(prop(flag).toBool()) << flag;
    win().set_session_mode(SessionMode::Venue);
    settle();
    win().set_signed_in(true);
    win().set_session_mode(SessionMode::Meeting);
    settle();
    win().set_session_mode(SessionMode::Venue);
    settle();
    EXPECT_EQ(modes, (std::vector<int>{2, 0, 2}));
    EXPECT_EQ(profile_refreshes, 1);
}

TEST_F(MainWindowTest, OpeningTheDevicePickerSeedsItsHighlight) {
    // The current row of the list it opens on, the listen sources.
    screen_sets("listen_source_index", 3);
    screen_sets("device_picker_open", true);
    settle();
    EXPECT_EQ(prop("device_picker_highlight").toInt(), 3);
    screen_sets("device_picker_highlight", 1);
    screen_sets("device_picker_open", true);
    settle();
    EXPECT_EQ(prop("device_picker_highlight").toInt(), 1);
}

TEST_F(MainWindowTest, SignInRequirementClosesEverythingAndAsksForSignInOptions) {
    int loads = 0;
    QObject::connect(&win().account_controller(), &AccountController::sign_in_options_requested, [&] { ++loads; });
    win().set_settings_visible(true);
    win().set_sign_in_dialog_open(true);
    screen_sets("service_picker_open", true);
    settle();
    win().set_startup_state_loaded(true);
    settle();
    EXPECT_FALSE(prop("settings_visible").toBool());
    EXPECT_FALSE(prop("sign_in_dialog_open").toBool());
    EXPECT_FALSE(prop("service_picker_open").toBool());
    EXPECT_EQ(loads, 1);
}

TEST_F(MainWindowTest, GlobalsFollowTheirRootProperties) {
    win().set_windows_platform(true);
    win().set_english_ui(true);
    settle();
    QQmlEngine* engine = qmlEngine(root());
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(PlatformInfo::instance(engine)->windows_platform());
    EXPECT_TRUE(RuntimeTextBridge::instance(engine)->to_english());
    win().set_windows_platform(false);
    settle();
    EXPECT_FALSE(PlatformInfo::instance(engine)->windows_platform());
}

// Layers.

TEST_F(MainWindowTest, LayersStackInTheirDeclaredOrder) {
    auto* scope = root()->findChild<QQuickItem*>(QStringLiteral("main_key_scope"));
    ASSERT_NE(scope, nullptr);
    int expected = 0;
    for (QQuickItem* child : scope->childItems()) {
        const QString name = child->objectName();
        if (!name.startsWith(QStringLiteral("layer_"))) continue;
        EXPECT_EQ(name, QStringLiteral("layer_%1").arg(expected));
        ++expected;
    }
    EXPECT_EQ(expected, 25);
}

// The application's first states may already offer an update: the dialog keeps the keyboard
// through the rest of the start-up instead of handing it to the window behind it.
TEST(MainWindowStartTest, AnUpdateOfferedByTheFirstStatesHoldsTheKeyboard) {
    auto made = MainWindow::create([](const MainWindow& w) {
        w.set_startup_state_loaded(true);
        w.set_signed_in(true);
        w.set_update_available(true);
    });
    ASSERT_TRUE(made.has_value()) << made.error().message;
    QQuickItem* focused = made->window()->activeFocusItem();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("download_button"));
}

// Start-up hands its first states to the window's controllers, which exist before any layer:
// the wizard a first run opens is the first layer built, in the saved interface language.
TEST(MainWindowStartTest, TheFirstStatesGoThroughTheControllers) {
    auto made = MainWindow::create([](const MainWindow& w) {
        w.set_signed_in(true);
        w.navigation().show_first_states({true, true});
    });
    ASSERT_TRUE(made.has_value()) << made.error().message;
    const auto layer = [&made](int slot) -> QQuickItem* {
        auto* loader = made->window()->findChild<QQuickItem*>(QStringLiteral("layer_%1").arg(slot));
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    };
    EXPECT_TRUE(made->get_english_ui());
    EXPECT_TRUE(made->get_startup_state_loaded());
    EXPECT_TRUE(made->get_first_run_wizard_open());
    EXPECT_NE(layer(7), nullptr);
    EXPECT_EQ(layer(0), nullptr);
    EXPECT_EQ(layer(22), nullptr);
}

TEST_F(MainWindowTest, ALayerShownAgainIsAFreshInstance) {
    win().set_settings_visible(true);
    QQuickItem* first = layer(6);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("SettingsWindow"));
    first->setProperty("local_state", 5);
    win().set_settings_visible(false);
    EXPECT_EQ(layer(6), nullptr);
    win().set_settings_visible(true);
    ASSERT_NE(layer(6), nullptr);
    EXPECT_EQ(layer(6)->property("local_state").toInt(), 0);
}

TEST_F(MainWindowTest, LayerConditions) {
    // The wizard replaces the workspace; a sign-in requirement hides both behind the landing screen.
    win().set_first_run_wizard_open(true);
    EXPECT_EQ(layer(0), nullptr);
    EXPECT_NE(layer(7), nullptr);
    win().set_startup_state_loaded(true);
    EXPECT_EQ(layer(7), nullptr);
    EXPECT_NE(layer(22), nullptr);
    win().set_signed_in(true);
    win().set_first_run_wizard_open(false);
    EXPECT_NE(layer(0), nullptr);
    EXPECT_EQ(layer(22), nullptr);

    // An opening for a role swaps the settings page's device picker for the role picker.
    screen_sets("device_picker_open", true);
    EXPECT_NE(layer(9), nullptr);
    screen_sets("device_picker_has_role", true);
    EXPECT_EQ(layer(9), nullptr);
    EXPECT_NE(layer(8), nullptr);

    // The ear-monitor panel hides in venue mode and comes back after it.
    screen_sets("ear_monitor_panel_open", true);
    EXPECT_NE(layer(5), nullptr);
    win().set_session_mode(SessionMode::Venue);
    EXPECT_EQ(layer(5), nullptr);
    win().set_session_mode(SessionMode::Meeting);
    EXPECT_NE(layer(5), nullptr);

    // The voice pages need the voice settings flag only for Qwen.
    win().set_voice_library_open(true);
    EXPECT_NE(layer(12), nullptr);
    win().set_voice_provider_qwen(true);
    EXPECT_EQ(layer(12), nullptr);
    win().set_qwen_voice_pages_enabled(true);
    EXPECT_NE(layer(12), nullptr);

    // The guided tour stays away while a picker or a panel is open, and while captions show.
    screen_sets("setup_tips_open", true);
    EXPECT_EQ(layer(2), nullptr);
    screen_sets("device_picker_open", false);
    screen_sets("ear_monitor_panel_open", false);
    EXPECT_NE(layer(2), nullptr);
    win().set_caption_rows({{QStringLiteral("a"), QStringLiteral("b"), true}});
    win().set_session_active(true);
    EXPECT_EQ(layer(2), nullptr);

    // Only on Windows does the Hi-Fi Cable guide show.
    screen_sets("hifi_guide_open", true);
    EXPECT_EQ(layer(23), nullptr);
    win().set_windows_platform(true);
    EXPECT_NE(layer(23), nullptr);
}

TEST_F(MainWindowTest, ToastShowsAnyNonEmptyTextAndTheArchiveStatusOnlyInTheArchive) {
    win().set_toast_text(QStringLiteral(" "));
    EXPECT_NE(layer(20), nullptr);
    win().set_toast_text(QString());
    EXPECT_EQ(layer(20), nullptr);
    win().history_controller().show_status(QStringLiteral("删除失败：x"));
    EXPECT_EQ(layer(20), nullptr);
    win().set_session_mode(SessionMode::Archive);
    EXPECT_NE(layer(20), nullptr);
}

TEST_F(MainWindowTest, ToastBubbleGeometryAndColours) {
    win().set_toast_text(QStringLiteral("已复制"));
    QQuickItem* toast = layer(20);
    ASSERT_NE(toast, nullptr);
    auto* bubble = toast->findChild<QQuickItem*>(QStringLiteral("toast_bubble"));
    auto* text = toast->findChild<QQuickItem*>(QStringLiteral("toast_text"));
    ASSERT_TRUE(bubble && text);
    const double w = text->property("preferred_width").toDouble();
    const double h = text->property("preferred_height").toDouble();
    // The bubble stands on whole pixels.
    EXPECT_DOUBLE_EQ(bubble->width(), std::ceil(w) + 28);
    EXPECT_DOUBLE_EQ(bubble->x(), std::round((1280 - (std::ceil(w) + 28)) / 2));
    EXPECT_DOUBLE_EQ(bubble->y(), 880 - (h + 16) - 96);
    EXPECT_EQ(bubble->property("color").value<QColor>(), QColor(17, 17, 17));
    win().global_theme().set_dark_mode(true);
    EXPECT_EQ(bubble->property("color").value<QColor>(), QColor(236, 236, 236));
    EXPECT_EQ(text->property("color").value<QColor>(), QColor(31, 31, 31));

    // A long message wraps at the window's width less 92 px.
    root()->setWidth(800);
    win().set_toast_text(QString(400, QLatin1Char('w')).replace(QStringLiteral("wwwww"), QStringLiteral("wwww ")));
    EXPECT_DOUBLE_EQ(bubble->width(), 736);
    EXPECT_DOUBLE_EQ(bubble->x(), 32);
    EXPECT_DOUBLE_EQ(text->width(), 708);
}


}  // namespace
}  // namespace vokari::ui
