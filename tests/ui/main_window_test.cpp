// The typed facade on the real window (offscreen): accessors, callbacks, handles, posting, the
// change reactions and the layers.
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/platform_info.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/theme.hpp"
#include "vokari/ui/window_actions.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QFontDatabase>
#include <QIcon>
#include <QJSValue>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace vokari::ui {
namespace {

// Before any Qt object: the tests draw nothing on screen.
const bool offscreen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = MainWindow::create();
        ASSERT_TRUE(made.has_value()) << made.error().message;
        window_.emplace(std::move(made).value());
    }
    void TearDown() override { window_.reset(); }

    const MainWindow& win() const { return *window_; }
    QQuickWindow* root() const { return window_->window(); }
    QVariant prop(const char* name) const { return win().state_holder(name)->property(name); }
    // A write as a screen of the window makes it.
    void screen_sets(const char* name, const QVariant& value) const {
        QQmlProperty::write(win().state_holder(name), QString::fromLatin1(name), value);
    }
    // The change signal of a state, wherever the window holds it.
    QMetaMethod notify_of(const char* name) const {
        const QMetaObject* meta = win().state_holder(name)->metaObject();
        return meta->property(meta->indexOfProperty(name)).notifySignal();
    }
    // The reactions run after the turn in which the values changed.
    void settle() const { win().settle_reactions(); }
    // A list property as plain values (the window holds script arrays).
    QVariantList list(const char* name) const {
        QVariant v = prop(name);
        if (v.metaType() == QMetaType::fromType<QJSValue>()) v = v.value<QJSValue>().toVariant();
        return v.toList();
    }
    template <class Row>
    std::vector<Row> rows(const char* name) const {
        std::vector<Row> out;
        for (const QVariant& v : list(name)) from_variant(v, out.emplace_back());
        return out;
    }
    QQuickItem* layer(int slot) const {
        auto* loader = root()->findChild<QQuickItem*>(QStringLiteral("layer_%1").arg(slot));
        if (!loader) return nullptr;
        return loader->property("item").value<QQuickItem*>();
    }

    std::optional<MainWindow> window_;
};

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
    EXPECT_TRUE(prop("managed_service").toBool());
    EXPECT_EQ(prop("ui_font_family").toString(), QStringLiteral("PingFang SC"));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Inter Display")));
    // Only the workspace shows before the application writes anything.
    EXPECT_NE(layer(0), nullptr);
    for (int slot = 1; slot < 25; ++slot) EXPECT_EQ(layer(slot), nullptr) << "layer " << slot;
}

TEST_F(MainWindowTest, SmallerPreferredSizeLowersTheMinimum) {
    screen_sets("preferred_window_width", 900);
    EXPECT_EQ(root()->minimumWidth(), 900);
}

TEST_F(MainWindowTest, TitleFollowsSignInModeAndLanguage) {
    win().set_session_mode(SessionMode::Venue);
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · 会场口译"));
    win().set_english_ui(true);
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · Venue interpretation"));
    win().set_startup_state_loaded(true);
    EXPECT_EQ(root()->title(), QStringLiteral("Vokari · Sign in"));
}

TEST_F(MainWindowTest, BackgroundFollowsTheTheme) {
    win().global_theme().set_dark_mode(true);
    EXPECT_EQ(root()->color(), QColor(31, 31, 31));
}

TEST_F(MainWindowTest, SetterReplacesTheStartBindingForGood) {
    EXPECT_EQ(win().get_session_status_text(), QStringLiteral("准备就绪"));
    win().set_english_ui(true);
    EXPECT_EQ(win().get_session_status_text(), QStringLiteral("Ready"));
    vokari::ui::show_session_phase(win(), vokari::ui::SessionPhase::Idle);
    win().set_english_ui(false);
    EXPECT_EQ(win().get_session_status_text(), QStringLiteral("空闲"));

    win().set_ui_font_family(QStringLiteral("Noto Sans"));
    win().set_windows_platform(true);
    EXPECT_EQ(prop("ui_font_family").toString(), QStringLiteral("Noto Sans"));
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

TEST_F(MainWindowTest, CallbackWithoutHandlerDoesNothing) {
    win().invoke_copy_text(QStringLiteral("x"));
    QMetaObject::invokeMethod(root(), "stop_translation");
    SUCCEED();
}

TEST_F(MainWindowTest, HandlerGetsTheScreensAndTheInvokersFirings) {
    QStringList copied;
    win().on_copy_text([&](const QString& text) { copied.append(text); });
    win().invoke_copy_text(QStringLiteral("from the application"));
    QMetaObject::invokeMethod(root(), "copy_text", Q_ARG(QString, QStringLiteral("from a screen")));
    EXPECT_EQ(copied, (QStringList{QStringLiteral("from the application"), QStringLiteral("from a screen")}));

    std::vector<std::pair<int, int>> chosen;
    win().on_select_direction_language([&](int side, int row) { chosen.emplace_back(side, row); });
    QMetaObject::invokeMethod(root(), "select_direction_language", Q_ARG(int, 1), Q_ARG(int, 7));
    EXPECT_EQ(chosen, (std::vector<std::pair<int, int>>{{1, 7}}));
}

TEST_F(MainWindowTest, SecondRegistrationReplacesTheFirst) {
    int first = 0, second = 0;
    win().on_finish_archive_session([&] { ++first; });
    win().on_finish_archive_session([&] { ++second; });
    win().invoke_finish_archive_session();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// Once single handlers are required, a second registration (or an
// empty one) keeps the first handler and is reported; without a listener it stops the program.
TEST_F(MainWindowTest, RequiredSingleHandlersRefuseASecondRegistration) {
    std::vector<std::string> duplicates;
    int coach = 0, other = 0;
    win().on_finish_setup_tips([&] { ++coach; });
    win().require_single_handlers([&](const char* name) { duplicates.emplace_back(name); });
    win().on_copy_text([&](const QString&) { ++other; });
    EXPECT_TRUE(win().has_handler("copy_text"));
    EXPECT_TRUE(win().has_handler("finish_setup_tips"));
    EXPECT_FALSE(win().has_handler("finish_configuration_coach")) << "other labels of a callback are no names";
    EXPECT_FALSE(win().has_handler("sync_account"));
    EXPECT_FALSE(win().has_handler("no_such_callback"));

    win().on_finish_setup_tips([&] { other += 10; });
    win().on_copy_text([&](const QString&) { other += 100; });
    win().on_copy_text({});
    EXPECT_EQ(duplicates, (std::vector<std::string>{"finish_setup_tips", "copy_text", "copy_text"}));
    win().invoke_finish_setup_tips();
    win().invoke_copy_text(QStringLiteral("x"));
    EXPECT_EQ(coach, 1);
    EXPECT_EQ(other, 1);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    win().require_single_handlers();
    EXPECT_DEATH(win().on_copy_text([](const QString&) {}), "copy_text has a handler already");
}

TEST_F(MainWindowTest, FiringFromInsideItsOwnHandlerDoesNothing) {
    int stops = 0, refreshes = 0;
    win().on_stop_translation([&] {
        ++stops;
        win().invoke_stop_translation();
        QMetaObject::invokeMethod(root(), "stop_translation");
        win().invoke_refresh_audio_devices();  // another callback runs
    });
    win().on_refresh_audio_devices([&] { ++refreshes; });
    win().invoke_stop_translation();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(refreshes, 1);
    win().invoke_stop_translation();
    EXPECT_EQ(stops, 2);
}

TEST_F(MainWindowTest, RegisteringFromInsideItsOwnHandlerStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    win().on_open_usage_page([this] { win().on_open_usage_page([] {}); });
    EXPECT_DEATH(win().invoke_open_usage_page(), "from inside its own handler");
}

TEST_F(MainWindowTest, PublicFunctionsRunTheWindowsLogic) {
    int syncs = 0;
    win().on_sync_account([&] { ++syncs; });
    win().invoke_open_account_settings();
    EXPECT_EQ(prop("settings_page").toInt(), 3);
    EXPECT_TRUE(prop("settings_visible").toBool());
    EXPECT_EQ(syncs, 0);  // signed out: no sync
    win().set_signed_in(true);
    win().invoke_open_account_settings();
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

TEST_F(MainWindowTest, ClosurePostedForAGoneWindowDoesNothing) {
    const MainWindowWeak weak = win().as_weak();
    std::atomic<int> ran{0};
    std::thread([&] {
        post_to_ui([weak, &ran] {
            if (auto w = weak.upgrade()) w->set_session_status_text(QStringLiteral("late"));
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
    win().set_audio_prepare_seq(7);
    win().set_signed_in(true);
    settle();
    EXPECT_TRUE(win().get_audio_preparing());
    win().set_signed_in(false);
    settle();
    EXPECT_FALSE(win().get_audio_preparing());
    EXPECT_EQ(win().get_audio_prepare_seq(), 8);
}

TEST_F(MainWindowTest, AWriteThatFlipsAndFlipsBackWithinOneTurnRunsNoReaction) {
    int finished = 0;
    win().on_finish_archive_session([&] { ++finished; });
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
    win().on_session_mode_changed([&](int) { ++modes; });
    win().set_session_mode(SessionMode::Venue);
    QCoreApplication::processEvents();
    EXPECT_EQ(modes, 1);
}

TEST_F(MainWindowTest, ModeChangeClosesPickersAndTellsTheApplication) {
    std::vector<int> modes;
    int profile_refreshes = 0;
    win().on_session_mode_changed([&](int mode) { modes.push_back(mode); });
    win().on_refresh_account_profile([&] { ++profile_refreshes; });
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
    screen_sets("device_picker_selected_row", 3);
    screen_sets("device_picker_scroll_y", -80);
    screen_sets("device_picker_open", true);
    settle();
    EXPECT_EQ(prop("device_picker_highlight").toInt(), 3);
    EXPECT_EQ(prop("device_picker_scroll_y").toDouble(), 0);
    screen_sets("device_picker_highlight", 1);
    screen_sets("device_picker_open", true);
    settle();
    EXPECT_EQ(prop("device_picker_highlight").toInt(), 1);
}

TEST_F(MainWindowTest, SignInRequirementClosesEverythingAndAsksForSignInOptions) {
    int loads = 0;
    win().on_load_sign_in_options([&] { ++loads; });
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
    win().set_archive_status_text(QStringLiteral("删除失败：x"));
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
    EXPECT_DOUBLE_EQ(bubble->width(), w + 28);
    EXPECT_DOUBLE_EQ(bubble->x(), (1280 - (w + 28)) / 2);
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

// The list functions.

struct ServiceStep {
    QVariantList selectable;
    int from;
    bool forward;
    int to;
};

TEST_F(MainWindowTest, ServiceHighlightSkipsWhatCannotBeChosen) {
    const QVariantList usual{true, false, false, true}, none{false, false, false, false};
    const ServiceStep steps[] = {
        {usual, 0, true, 5}, {usual, 5, true, 3}, {usual, 3, true, 0}, {usual, 0, false, 3},
        {usual, 3, false, 5}, {none, 0, true, 5}, {none, 5, true, 5}, {{true, true, true, true}, 9, false, 2},
    };
    for (const ServiceStep& s : steps) {
        screen_sets("service_selectable", s.selectable);
        screen_sets("service_picker_highlight", s.from);
        WindowActions(win()).move_service_highlight(s.forward);
        EXPECT_EQ(prop("service_picker_highlight").toInt(), s.to) << s.from << (s.forward ? " forward" : " backward");
    }
}

TEST_F(MainWindowTest, LanguageHighlightWraps) {
    QVariantList common;
    for (int i = 0; i < 10; ++i) common.append(i * 3);
    // The source side's selectable rows are the rows the highlight walks.
    screen_sets("language_picker_side", 0);
    screen_sets("source_selectable_rows", common);
    screen_sets("common_language_cursor", 9);
    WindowActions(win()).move_language_highlight(1);
    EXPECT_EQ(prop("common_language_cursor").toInt(), 0);
    EXPECT_EQ(prop("language_picker_selected_row").toInt(), 0);
    WindowActions(win()).move_language_highlight(-1);
    EXPECT_EQ(prop("common_language_cursor").toInt(), 9);
    EXPECT_EQ(prop("language_picker_selected_row").toInt(), 27);

    // The venue list scrolls with fixed 40 px rows in 460 px.
    QStringList venue;
    for (int i = 0; i < 13; ++i) venue.append(QString::number(i));
    win().set_venue_language_options(venue);
    screen_sets("language_picker_venue", true);
    screen_sets("language_picker_selected_row", 11);
    WindowActions(win()).move_language_highlight(1);
    EXPECT_EQ(prop("language_list_scroll_y").toDouble(), -60);
    WindowActions(win()).move_language_highlight(1);
    EXPECT_EQ(prop("language_picker_selected_row").toInt(), 0);
    EXPECT_EQ(prop("language_list_scroll_y").toDouble(), 0);

    // An empty list leaves everything as it was.
    screen_sets("language_picker_venue", false);
    screen_sets("source_selectable_rows", QVariantList{});
    WindowActions(win()).move_language_highlight(1);
    EXPECT_EQ(prop("common_language_cursor").toInt(), 9);
}

TEST_F(MainWindowTest, ChoosingAServiceNodeIsGuarded) {
    std::vector<int> chosen;
    win().on_select_service_node([&](int index) { chosen.push_back(index); });
    screen_sets("region_picker_open", true);
    for (int bad : {3, -1}) WindowActions(win()).choose_service_node(bad);
    win().set_session_active(true);
    WindowActions(win()).choose_service_node(1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(prop("region_picker_open").toBool());
    win().set_session_active(false);
    WindowActions(win()).choose_service_node(1);
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_EQ(win().get_service_node_index(), ServiceNode::Shanghai);
    EXPECT_FALSE(prop("region_picker_open").toBool());
}

TEST_F(MainWindowTest, ListOverlayKeepsItsHighlightInView) {
    root()->setHeight(300);  // viewport 246
    screen_sets("list_overlay_highlight", 6);
    WindowActions(win()).scroll_list_overlay_row_into_view();
    EXPECT_EQ(prop("list_overlay_scroll_y").toDouble(), -34);
    screen_sets("list_overlay_highlight", 0);
    WindowActions(win()).scroll_list_overlay_row_into_view();
    EXPECT_EQ(prop("list_overlay_scroll_y").toDouble(), 0);
}

// The window against the table it was generated from.

TEST_F(MainWindowTest, EveryEntryOfTheTableIsOnTheWindowWithItsStart) {
    QFile file(QStringLiteral(VOKARI_UI_TABLE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto table = nlohmann::json::parse(file.readAll().toStdString());
    const QMetaObject* meta = root()->metaObject();
    int public_count = 0;
    for (const auto& p : table["properties"]) {
        const std::string name = p["name"];
        const std::string type = p["type"];
        // Tables that screens add later do not move the pinned count of the window's own tables.
        const std::string origin = p["origin"];
        const bool own = origin == "properties.toml" || origin == "window.toml" || origin == "derived.toml";
        public_count += own && p["dir"] != "private";
        // A state sits in one place: its group's object or, not moved yet, the root.
        const QMetaObject* holder = win().state_holder(name)->metaObject();
        if (holder != meta) EXPECT_LT(meta->indexOfProperty(name.c_str()), 0) << name << " is on the root too";
        const int index = holder->indexOfProperty(name.c_str());
        ASSERT_GE(index, 0) << name;
        const QVariant value = prop(name.c_str());
        if (type == "bool") EXPECT_EQ(holder->property(index).metaType(), QMetaType::fromType<bool>()) << name;
        if (type == "int") EXPECT_EQ(holder->property(index).metaType(), QMetaType::fromType<int>()) << name;
        // A state object holds its coded states as their enums; the root's QML keeps them as ints.
        if (type.starts_with("enum:")) {
            const std::string held = holder != meta ? "vokari::ui::" + type.substr(5) : "int";
            EXPECT_EQ(std::string(holder->property(index).metaType().name()), held) << name;
        }
        if (type == "string") EXPECT_EQ(holder->property(index).metaType(), QMetaType::fromType<QString>()) << name;
        if (p["start"].is_boolean()) EXPECT_EQ(value.toBool(), p["start"].get<bool>()) << name;
        if (p["start"].is_number()) EXPECT_EQ(value.toDouble(), p["start"].get<double>()) << name;
        if (p["start"].is_string() && !type.starts_with("enum:"))
            EXPECT_EQ(value.toString().toStdString(), p["start"].get<std::string>()) << name;
        if (p["start_tr"].is_array() && p["start_tr"][0].is_string())
            EXPECT_EQ(value.toString().toStdString(), p["start_tr"][0].get<std::string>()) << name;
        if (p["start"].is_null() && p["start_tr"].is_null() && p["bind"].is_null() && p["rule"].is_null() &&
            !p["measured"].get<bool>()) {
            if (type == "bool") EXPECT_FALSE(value.toBool()) << name;
            if (type == "string") EXPECT_TRUE(value.toString().isEmpty()) << name;
            if (type == "int" || type == "real") EXPECT_EQ(value.toDouble(), 0) << name;
        }
        // One name per state: the other labels of an entry are documentation, not properties.
        for (const auto& label : p["spec_names"]) {
            EXPECT_LT(meta->indexOfProperty(label.get<std::string>().c_str()), 0) << label;
            EXPECT_LT(holder->indexOfProperty(label.get<std::string>().c_str()), 0) << label;
        }
    }
    // Planned entries wait for their screens: the window has nothing of them yet.
    for (const auto& planned : table["planned"]) {
        EXPECT_LT(meta->indexOfProperty(planned.get<std::string>().c_str()), 0) << planned;
    }
    EXPECT_EQ(public_count, 204);  // entries nothing uses yet wait in the planned tables
    int callbacks = 0;
    for (const auto& c : table["callbacks"]) {
        const std::string name = c["name"];
        bool found = false;
        for (int m = 0; m < meta->methodCount(); ++m) {
            const QMetaMethod method = meta->method(m);
            if (method.methodType() == QMetaMethod::Signal && method.name() == QByteArray::fromStdString(name)) {
                EXPECT_EQ(method.parameterCount(), int(c["args"].size())) << name;
                found = true;
            }
        }
        EXPECT_TRUE(found) << name;
        ++callbacks;
    }
    EXPECT_GE(callbacks, 94);
}

TEST_F(MainWindowTest, StartListsInBothLanguages) {
    EXPECT_EQ(list("provider_flags"), (QVariantList{false, false, false, false}));
    EXPECT_EQ(list("qwen_voice_ids").size(), 7);
    EXPECT_EQ(prop("doubao_voice_options").toStringList().value(2), QStringLiteral("男声 · 京腔侃爷"));
    win().set_english_ui(true);
    EXPECT_EQ(prop("doubao_voice_options").toStringList().value(2), QStringLiteral("Male · Jingqiang Kanye"));
    EXPECT_EQ(prop("speak_input_devices").toStringList(), QStringList{QStringLiteral("Close")});
}

// Last: once the loop has run, posting ends for the whole program.
TEST_F(MainWindowTest, ZzClosuresPostedBeforeTheLoopRunWhenItStarts) {
    std::vector<int> ran;
    std::thread([&] {
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(post_to_ui([&ran, i] { ran.push_back(i); }));
    }).join();
    EXPECT_TRUE(ran.empty());
    const MainWindowWeak weak = win().as_weak();
    post_to_ui([weak] {
        if (auto w = weak.upgrade()) w->window()->close();
    });
    const Status ran_loop = win().run();
    EXPECT_TRUE(ran_loop.has_value());
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(post_to_ui([] {}));
}

}  // namespace
}  // namespace vokari::ui
