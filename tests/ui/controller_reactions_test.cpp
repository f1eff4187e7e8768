// The controllers' reactions to the window's typed state objects, without a window: when they run,
// and what each change closes, seeds, focuses and tells.
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/deferred_reactions.hpp"
#include "vokari/ui/contact_state.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/dialogs_state.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/service_page_state.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/settings_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/shell_state.hpp"
#include "vokari/ui/venue_state.hpp"
#include "vokari/ui/voices_controller.hpp"
#include "vokari/ui/voices_state.hpp"
#include "vokari/ui/wizard_controller.hpp"

#include <QCoreApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vokari::ui {
namespace reactions_test {

using Calls = std::vector<std::string>;

// Every start may go ahead.
class ReadyPort final : public WindowActionPort {
public:
    bool service_ready() const override { return true; }
    bool live_routes_ready() const override { return true; }
};

// The state groups; the reactions are made after a case has arranged its start.
struct Groups {
    Calls calls;
    // The session's and the pickers' controllers, with the states they make; each is linked to the
    // other groups once all are made.
    ReadyPort ready;
    SessionController sessions{ready};
    SessionState& session = sessions.session_for_test();
    DevicesController pickers;
    DevicesState& devices = pickers.devices_for_test();
    // The navigation, with the shell's and the dialogs' states it makes; handed the other groups
    // and its peers once they are made.
    NavigationController navigation;
    ShellState& shell = navigation.shell_for_test();
    DialogsState& dialogs = navigation.dialogs_for_test();
    VenueScreenState venue;
    // The voice pages' controller, with the states it makes.
    VoicesController voices;
    VoicesState& voice_pages = voices.voices_for_test();
    // The settings pages' controller, which computes the settings' derived states and alone opens
    // and closes the settings window, with the states it makes.
    SettingsController settings_pages;
    SettingsState& settings = settings_pages.settings_for_test();
    // The setup's controller, with the states it makes.
    WizardController wizard{devices, session, shell, settings, dialogs};
    SetupState& setup = wizard.setup_for_test();
    // The sign-in's controller, with the account's states it makes.
    AccountController sign_in{shell, settings, venue};
    AccountState& account = sign_in.account_for_test();
    // The service and key screens' controller, with the service page's states it makes.
    ServiceKeysController keys{account, session, shell, venue, settings};
    ServicePageState& service_page = keys.service_page_for_test();
    // The pickers' key scopes, as the window registers them.
    QQuickItem service_picker_keys;
    QQuickItem device_picker_keys;
    QQuickItem list_overlay_keys;
    WindowActionStates groups() {
        return {&session, &account, &setup, &devices, &shell, &venue, &voice_pages, &settings, &dialogs, &service_page};
    }
    // The controllers whose reactions follow the groups, linked as the window links them.
    Groups() {
        sign_in.set_service_keys(&keys);
        pickers.link_groups(DevicesGroups{groups()});
        sessions.link_groups(groups(), PeerControllers{.devices = &pickers, .account = &sign_in, .service_keys = &keys});
        navigation.set_peers(groups(), PeerControllers{&pickers, &sign_in, nullptr, &settings_pages, &wizard, &voices,
                                                       &sessions, &keys});
    }
    // Every controller's queue, as the window settles them.
    std::vector<DeferredReactions*> queues{&sign_in.reactions(), &pickers.reactions(), &sessions.reactions(),
                                           &voices.reactions(), &wizard.reactions(), &navigation.reactions()};
    // The derived states follow their inputs from here on, each computed by the controller of its
    // group as on the window.
    void follow_inputs() {
        DerivedInputs inputs;
        inputs.session = &session;
        inputs.account = &account;
        inputs.shell = &shell;
        inputs.venue = &venue;
        inputs.voices = &voice_pages;
        inputs.settings = &settings;
        inputs.setup = &setup;
        inputs.devices = &devices;
        inputs.service_page = &service_page;
        sessions.link_derived(inputs);
        pickers.link_derived(inputs);
        sign_in.link_derived(inputs);
        wizard.link_derived(inputs);
        navigation.link_derived(inputs);
        voices.link_derived(inputs);
        settings_pages.link_derived(inputs);
    }

    void start_reacting() {
        sign_in.set_settings_controller(&settings_pages);
        sign_in.service_picker_keys_ready(&service_picker_keys);
        pickers.set_service_keys(&keys);
        wizard.set_settings_controller(&settings_pages);
        QObject::connect(&sign_in, &AccountController::window_keys_wanted, [this] { calls.push_back("focus window"); });
        QObject::connect(&sign_in, &AccountController::sign_in_options_requested,
                         [this] { calls.push_back("load_sign_in_options"); });
        sign_in.start_reacting();
        // The pickers' own reactions tell through their controller's signals and their key scopes.
        pickers.device_keys_ready(&device_picker_keys);
        pickers.list_keys_ready(&list_overlay_keys);
        for (auto [keys, call] : {std::pair{&device_picker_keys, "focus device picker"}, {&list_overlay_keys, "focus list overlay"}}) {
            // An item outside a window tells of its focus more than once.
            QObject::connect(keys, &QQuickItem::focusChanged, [this, call = call, had = false](bool has) mutable {
                if (has && !had) calls.push_back(call);
                had = has;
            });
        }
        QObject::connect(&pickers, &DevicesController::window_keys_wanted, [this] { calls.push_back("focus window"); });
        QObject::connect(&pickers, &DevicesController::monitor_volume_requested,
                         [this](int volume) { calls.push_back("set_monitor_volume " + std::to_string(volume)); });
        pickers.start_reacting();
        QObject::connect(&sessions, &SessionController::window_keys_wanted, [this] { calls.push_back("focus window"); });
        QObject::connect(&sessions, &SessionController::session_ended, [this] { calls.push_back("finish_archive_session"); });
        QObject::connect(&sessions, &SessionController::session_mode_entered, [this](SessionMode mode) {
            calls.push_back("session_mode_changed " + std::to_string(static_cast<int>(mode)));
        });
        QObject::connect(&sign_in, &AccountController::profile_refresh_requested,
                         [this] { calls.push_back("refresh_account_profile"); });
        sessions.start_reacting();
        QObject::connect(&voices, &VoicesController::training_form_requested, [this] { calls.push_back("create_voice"); });
        QObject::connect(&voices, &VoicesController::library_closed, [this] { calls.push_back("request_voice_query"); });
        QObject::connect(&voices, &VoicesController::reference_reading_requested,
                         [this] { calls.push_back("start_reference_reading"); });
        QObject::connect(&voices, &VoicesController::reference_clear_requested,
                         [this] { calls.push_back("clear_reference_audio"); });
        voices.start_reacting();
        QObject::connect(&wizard, &WizardController::window_keys_wanted, [this] { calls.push_back("focus window"); });
        wizard.start_reacting();
        QObject::connect(&navigation, &NavigationController::support_qr_wanted,
                         [this] { calls.push_back("reload_support_qr"); });
        QObject::connect(&navigation, &NavigationController::window_keys_wanted, [this] { calls.push_back("focus window"); });
        navigation.start_reacting();
    }

    // As the window settles: each queue again while any waits.
    void settle() {
        for (int round = 0; round < 64 && waiting() > 0; ++round) {
            for (DeferredReactions* queue : queues) queue->settle();
        }
    }
    int waiting() const {
        int n = 0;
        for (const DeferredReactions* queue : queues) n += queue->waiting();
        return n;
    }
};

struct Case {
    const char* name;
    std::function<void(Groups&)> arrange;
    std::function<void(Groups&)> change;
    Calls calls;
    std::function<void(Groups&)> check;
};

// The translation-stopped notice shown over a session in `phase`, and its closing.
void open_notice(Groups& g, bool active, SessionPhase phase, const char* status, const char* error) {
    g.session.set_session_stopped_visible(true);
    g.session.set_session_active(active);
    g.session.set_session_phase(phase);
    g.sessions.show_status_line(QString::fromUtf8(status));
    g.session.set_session_error_text(QString::fromUtf8(error));
}
void close_notice(Groups& g) { g.session.set_session_stopped_visible(false); }
void expect_session(Groups& g, SessionPhase phase, const char* status, const char* error) {
    EXPECT_EQ(g.session.session_phase(), phase);
    EXPECT_EQ(g.sessions.status_text(), QString::fromUtf8(status));
    EXPECT_EQ(g.session.session_error_text(), QString::fromUtf8(error));
}

TEST(ControllerReactions, EachChangeClosesSeedsFocusesAndTells) {
    const std::vector<Case> cases{
        {"signing out closes the region picker and cancels a preparation",
         [](Groups& g) {
             g.account.set_signed_in(true);
             g.service_page.set_region_picker_open(true);
             g.sessions.block_start();
             g.session.set_audio_preparing(true);
             g.session.set_start_pending(true);
         },
         [](Groups& g) { g.account.set_signed_in(false); },
         {},
         [](Groups& g) {
             EXPECT_FALSE(g.service_page.region_picker_open());
             EXPECT_FALSE(g.sessions.start_blocked());
             // The preparation is cancelled.
             EXPECT_FALSE(g.session.audio_preparing());
             EXPECT_FALSE(g.session.start_pending());
         }},
        {"signing in only lifts the start block",
         [](Groups& g) {
             g.service_page.set_region_picker_open(true);
             g.sessions.block_start();
         },
         [](Groups& g) { g.account.set_signed_in(true); },
         {},
         [](Groups& g) {
             EXPECT_TRUE(g.service_page.region_picker_open());
             EXPECT_FALSE(g.sessions.start_blocked());
         }},
        {"the archive closes the pickers and tells nobody",
         [](Groups& g) {
             g.account.set_signed_in(true);
             g.service_page.set_service_picker_open(true);
             g.devices.set_list_overlay_open(true);
             g.service_page.set_key_dialog_venue(true);
         },
         [](Groups& g) { g.session.set_session_mode(SessionMode::Archive); },
         // The closed list overlay and service picker hand the keyboard back too.
         {"focus window", "focus window", "focus window"},
         [](Groups& g) {
             EXPECT_FALSE(g.service_page.service_picker_open());
             EXPECT_FALSE(g.devices.list_overlay_open());
             EXPECT_FALSE(g.service_page.key_dialog_venue());
         }},
        {"the opened service picker marks the service in use and takes the keyboard",
         [](Groups& g) { g.service_page.set_service_provider(ServiceProvider::Qwen); },
         [](Groups& g) { g.service_page.set_service_picker_open(true); },
         {},
         [](Groups& g) {
             EXPECT_EQ(g.service_page.service_picker_highlight(), static_cast<int>(ServiceProvider::Qwen));
             EXPECT_TRUE(g.service_picker_keys.hasFocus());
         }},
        {"the venue, signed in, is told and refreshes the profile",
         [](Groups& g) { g.account.set_signed_in(true); },
         [](Groups& g) { g.session.set_session_mode(SessionMode::Venue); },
         {"focus window", "session_mode_changed 2", "refresh_account_profile"},
         nullptr},
        {"closing the settings closes the voice library, whose closing ends a reading",
         [](Groups& g) {
             g.settings.set_settings_visible(true);
             g.voice_pages.set_voice_library_open(true);
             g.voice_pages.set_reference_reading_active(true);
             g.voice_pages.set_voice_training_open(true);
         },
         [](Groups& g) { g.settings.set_settings_visible(false); },
         {"request_voice_query", "clear_reference_audio"},
         [](Groups& g) {
             EXPECT_FALSE(g.voice_pages.voice_library_open());
             EXPECT_FALSE(g.voice_pages.reference_reading_active());
             EXPECT_FALSE(g.voice_pages.voice_training_open());
         }},
        {"the end of a session finishes its archive record",
         [](Groups& g) { g.session.set_session_active(true); },
         [](Groups& g) { g.session.set_session_active(false); },
         {"finish_archive_session"},
         nullptr},
        // The failure card beneath the notice, with its Retry, stays until the user retries or starts.
        {"acknowledging a failed translation leaves the failure and its card to retry from",
         [](Groups& g) { open_notice(g, false, SessionPhase::Failed, "连接失败", "我说：无法连接到服务"); },
         close_notice,
         {},
         [](Groups& g) { expect_session(g, SessionPhase::Failed, "连接失败", "我说：无法连接到服务"); }},
        // One direction failed and the other goes on: what is running is still said as it is.
        {"acknowledging while a session still runs changes nothing",
         [](Groups& g) { open_notice(g, true, SessionPhase::Live, "部分翻译不可用，另一方向继续运行", "我听：无法连接到服务"); },
         close_notice,
         {},
         [](Groups& g) { expect_session(g, SessionPhase::Live, "部分翻译不可用，另一方向继续运行", "我听：无法连接到服务"); }},
        {"acknowledging leaves a stopped session's line as it is",
         [](Groups& g) { open_notice(g, false, SessionPhase::Stopped, "已停止", "保存失败"); },
         close_notice,
         {},
         [](Groups& g) { expect_session(g, SessionPhase::Stopped, "已停止", "保存失败"); }},
        {"the meeting app's setup withdrawn closes its example, and the keyboard goes back",
         [](Groups& g) {
             // Offered on Windows, in a meeting.
             g.follow_inputs();
             g.shell.set_windows_platform(true);
             g.setup.set_meeting_app_example_open(true);
         },
         [](Groups& g) { g.shell.set_windows_platform(false); },
         {"focus window"},
         [](Groups& g) {
             EXPECT_FALSE(g.setup.meeting_app_example_open());
         }},
        {"the meeting app's example does not open while its setup is not offered",
         nullptr,
         [](Groups& g) { g.setup.set_meeting_app_example_open(true); },
         // The opening that is undone, and then the closing it makes, each hand the keyboard back.
         {"focus window", "focus window"},
         [](Groups& g) { EXPECT_FALSE(g.setup.meeting_app_example_open()); }},
        {"the contact page reloads its QR code as it shows",
         [](Groups& g) {
             g.follow_inputs();
             g.settings.set_settings_page(SettingsPage::ContactPage);
         },
         [](Groups& g) { g.settings.set_settings_visible(true); },
         {"reload_support_qr"},
         nullptr},
        {"a change of settings page shuts the voice list",
         [](Groups& g) {
             g.settings.set_settings_visible(true);
             g.devices.set_list_overlay_open(true);
             g.devices.set_list_overlay_kind(VoiceContext::InSettingsQwen);
         },
         [](Groups& g) { g.settings.set_settings_page(SettingsPage::AccountPage); },
         {},
         [](Groups& g) {
             EXPECT_FALSE(g.devices.list_overlay_open());
             EXPECT_EQ(g.devices.list_overlay_kind(), VoiceContext::InSettings);
         }},
        {"a low balance starts the key dialog empty on the current workspace",
         [](Groups& g) {
             g.service_page.set_api_key_input(QStringLiteral("sk-typed"));
             g.service_page.set_workspace_id_text(QStringLiteral("ws-9"));
         },
         [](Groups& g) { g.account.set_low_balance(true); },
         {},
         [](Groups& g) {
             EXPECT_TRUE(g.service_page.api_key_input().isEmpty());
             EXPECT_EQ(g.service_page.key_dialog_workspace_text(), QStringLiteral("ws-9"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Groups g;
        if (c.arrange) c.arrange(g);
        g.start_reacting();
        c.change(g);
        EXPECT_TRUE(g.calls.empty()) << "a reaction ran inside the write";
        g.settle();
        EXPECT_EQ(g.calls, c.calls);
        EXPECT_EQ(g.waiting(), 0);
        if (c.check) c.check(g);
    }
}

// The console's session button is the session controller's own: made from the states it holds
// as they change, in the interface language, and told once per change of what it shows.
TEST(ControllerReactions, TheSessionButtonFollowsTheStatesItIsMadeFrom) {
    // What each case starts from: nothing, a meeting ready to start, or a venue ready to start.
    enum class From { Nothing, Meeting, Venue };
    const auto arrange = [](Groups& g, From from) {
        if (from == From::Nothing) return;
        g.service_page.set_access_mode(ui::AccessMode::Managed);
        g.account.set_signed_in(true);
        g.account.set_start_blocker(ui::StartBlocker::StartAllowed);
        if (from == From::Meeting) return g.devices.set_routes_ready(true);
        g.session.set_session_mode(SessionMode::Venue);
        g.venue.set_venue_speak_input_ready(true);
        g.venue.set_venue_voice_output_ready(true);
    };
    const auto nothing_more = [](Groups&) {};
    const auto blocker = [](ui::StartBlocker b) { return [b](Groups& g) { g.account.set_start_blocker(b); }; };
    const struct {
        const char* name;
        From from;
        std::function<void(Groups&)> then;
        const char* zh;
        const char* en;
        const char* icon;
        const char* variant;
        bool enabled;
        double opacity = 1.0;
    } cases[] = {
        {"idle ready", From::Meeting, nothing_more, "开始翻译", "Start", "play", "primary", true},
        {"devices missing", From::Nothing, nothing_more, "选择音频来源", "Choose audio", "play", "primary", false, 0.45},
        {"no key", From::Meeting, [](Groups& g) { g.service_page.set_access_mode(ui::AccessMode::PersonalKey); }, "设置密钥以开始",
         "Set key to start", "play", "primary", true},
        {"preparing audio", From::Meeting, [](Groups& g) { g.session.set_audio_preparing(true); }, "取消", "Cancel",
         "close", "secondary", true},
        {"running", From::Meeting,
         [](Groups& g) {
             g.session.set_session_active(true);
             g.session.set_session_phase(SessionPhase::Live);
         },
         "停止", "Stop", "stop", "dark", true},
        {"failed, ready", From::Meeting, [](Groups& g) { g.session.set_session_phase(SessionPhase::Failed); },
         "重新开始", "Start again", "refresh", "primary", true},
        // What the account says stands in the way: the button says it, and a click leads to its
        // remedy, but for a service that is not open.
        {"signed out", From::Meeting, blocker(ui::StartBlocker::SignInToStart), "登录后开始翻译",
         "Sign in to start translation", "play", "primary", true},
        {"update required", From::Meeting, blocker(ui::StartBlocker::UpdateClientFirst), "请先升级 Vokari 客户端",
         "Please update the Vokari client first.", "play", "primary", true},
        {"service not open", From::Meeting, blocker(ui::StartBlocker::ServiceNotOpen), "服务暂未开放",
         "The service is not available yet", "play", "primary", false, 0.45},
        {"balance short", From::Meeting, blocker(ui::StartBlocker::TopUpToStart), "充值后开始翻译",
         "Top up to start translation", "play", "primary", true},
        {"own key missing", From::Meeting, blocker(ui::StartBlocker::PersonalKeyToStart), "设置密钥以开始",
         "Set key to start", "play", "primary", true},
        {"account check failed", From::Meeting, blocker(ui::StartBlocker::AccountCheckFailed), "账户校验失败，请重试",
         "Account verification failed. Try again.", "play", "primary", true},
        {"failed, balance short", From::Meeting,
         [](Groups& g) {
             g.session.set_session_phase(SessionPhase::Failed);
             g.account.set_start_blocker(ui::StartBlocker::TopUpToStart);
         },
         "充值后开始翻译", "Top up to start translation", "play", "primary", true},
        {"balance short, devices missing", From::Nothing, blocker(ui::StartBlocker::TopUpToStart), "选择音频来源",
         "Choose audio", "play", "primary", false, 0.45},
        {"running, balance short", From::Meeting,
         [](Groups& g) {
             g.session.set_session_active(true);
             g.session.set_session_phase(SessionPhase::Live);
             g.account.set_start_blocker(ui::StartBlocker::TopUpToStart);
         },
         "停止", "Stop", "stop", "dark", true},
        // The venue's button offers the top-up its card offers, not a start the service refuses.
        {"venue, balance short", From::Venue, blocker(ui::StartBlocker::TopUpToStart), "充值后开始翻译",
         "Top up to start translation", "play", "primary", true},
        {"venue, a start refused for the balance", From::Venue,
         [](Groups& g) { g.venue.set_venue_top_up_offered(true); }, "充值后开始翻译", "Top up to start translation",
         "play", "primary", true},
        {"venue, balance short, signed out", From::Venue,
         [](Groups& g) {
             g.account.set_start_blocker(ui::StartBlocker::TopUpToStart);
             g.account.set_signed_in(false);
         },
         "开始口译", "Start interpretation", "play", "primary", false},
        {"venue idle", From::Venue, nothing_more, "开始口译", "Start interpretation", "play", "primary", true},
        {"venue live", From::Venue,
         [](Groups& g) {
             g.venue.set_venue_live(true);
             g.venue.set_venue_state(VenueState::VenueLive);
         },
         "停止", "Stop", "stop", "dark", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Groups g;
        g.follow_inputs();
        QSignalSpy told(&g.sessions, &SessionController::session_button_changed);
        arrange(g, c.from);
        c.then(g);
        const auto shown = [&g] { return g.sessions.property("session_button").value<SessionButton>(); };
        EXPECT_EQ(shown().text, QString::fromUtf8(c.zh));
        EXPECT_EQ(shown().icon, QString::fromUtf8(c.icon));
        EXPECT_EQ(shown().variant, QString::fromUtf8(c.variant));
        EXPECT_EQ(shown().enabled, c.enabled);
        EXPECT_EQ(shown().opacity, c.opacity);
        // A state it is not made from changes nothing it shows and tells nothing.
        const auto before = told.count();
        g.sessions.show_status_line(QStringLiteral("其他"));
        g.venue.set_venue_status_message(QStringLiteral("其他"));
        EXPECT_EQ(told.count(), before);
        // The language switch is one change.
        g.shell.set_english_ui(true);
        EXPECT_EQ(told.count(), before + 1);
        EXPECT_EQ(shown().text, QString::fromUtf8(c.en));
        EXPECT_EQ(shown().icon, QString::fromUtf8(c.icon));
    }
}

// A stopped session's failure is said of the service, key and account it ran on: once the user
// changes one of them, its card (the failed phase), its line and its dialog go; a sign-out alone
// keeps them, and so does a device that failed, which is as missing as it was.
TEST(ControllerReactions, AFailureGoesWithTheServiceKeyOrAccountItWasSaidOf) {
    const QString refused = QString::fromUtf8("我说：API Key 被服务拒绝，请检查服务与密钥");
    struct Case {
        const char* change;
        StopCause cause;
        std::function<void(Groups&)> act;
        bool forgotten;
    };
    const Case cases[] = {
        {"the product's service instead of one's own key", StopCause::CauseServiceSettings,
         [](Groups& g) { g.service_page.set_access_mode(AccessMode::Managed); }, true},
        {"another service on one's own key", StopCause::CauseServiceSettings,
         [](Groups& g) { g.service_page.set_service_provider(ServiceProvider::OpenAI); }, true},
        {"a sign-out, then a sign-in on another account", StopCause::CauseServiceSettings,
         [](Groups& g) {
             g.account.set_signed_in(false);
             g.settle();
             g.account.set_signed_in(true);
         },
         true},
        {"a sign-out alone", StopCause::CauseServiceSettings, [](Groups& g) { g.account.set_signed_in(false); }, false},
        {"the product's service after a device failed", StopCause::CauseDevices,
         [](Groups& g) { g.service_page.set_access_mode(AccessMode::Managed); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        Groups g;
        g.service_page.set_access_mode(AccessMode::PersonalKey);
        g.service_page.set_service_provider(ServiceProvider::Qwen);
        g.account.set_signed_in(true);
        g.start_reacting();
        g.settle();
        // The refused start, as the program shows it.
        g.sessions.mark_stopped();
        g.sessions.show_session_phase(SessionPhase::Failed);
        g.sessions.show_stopped_dialog(refused, c.cause);
        g.sessions.show_failure(refused);
        c.act(g);
        g.settle();
        EXPECT_EQ(g.session.session_phase(), c.forgotten ? SessionPhase::Idle : SessionPhase::Failed);
        EXPECT_EQ(g.session.session_stopped_visible(), !c.forgotten);
        EXPECT_EQ(g.session.session_error_text(), c.forgotten ? QString() : refused);
    }
    // A session that runs again keeps its state whatever changes around it.
    Groups g;
    g.service_page.set_access_mode(AccessMode::PersonalKey);
    g.start_reacting();
    g.settle();
    g.sessions.mark_running();
    g.sessions.show_session_phase(SessionPhase::Connecting);
    g.service_page.set_access_mode(AccessMode::Managed);
    g.settle();
    EXPECT_EQ(g.session.session_phase(), SessionPhase::Connecting);
}

TEST(ControllerReactions, AValueThatFlipsBackWithinATurnRunsNothing) {
    Groups g;
    g.start_reacting();
    g.session.set_session_active(true);
    g.session.set_session_active(false);
    g.voice_pages.set_voice_training_open(true);
    g.voice_pages.set_voice_training_open(false);
    g.settle();
    EXPECT_EQ(g.calls, Calls{});
    // The next real change runs, once.
    g.voice_pages.set_voice_training_open(true);
    g.settle();
    g.settle();
    EXPECT_EQ(g.calls, Calls{"create_voice"});
}

TEST(ControllerReactions, TheLoopsNextTurnRunsThemWithNothingButPostedEvents) {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "reactions";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    Groups g;
    g.start_reacting();
    g.voice_pages.set_voice_training_open(true);
    g.voice_pages.set_voice_training_open(false);
    g.voice_pages.set_voice_training_open(true);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(g.calls, Calls{"create_voice"});
    // Reactions that are gone leave their posted turns empty.
    auto gone = std::make_unique<DeferredReactions>();
    int ran = 0;
    gone->follow<ServicePageState, bool>(&g.service_page, &ServicePageState::region_picker_open_changed,
                                     &ServicePageState::region_picker_open, [&ran](bool) { ++ran; });
    g.service_page.set_region_picker_open(true);
    EXPECT_EQ(gone->waiting(), 1);
    gone.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(g.calls, Calls{"create_voice"});
}

}  // namespace reactions_test
}  // namespace vokari::ui
