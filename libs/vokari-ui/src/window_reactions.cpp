#include "window_reactions.hpp"

#include "vokari/ui/main_window.hpp"
#include "vokari/ui/platform_info.hpp"
#include "vokari/ui/reaction_queue.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/window_actions.hpp"
#include "state_relay.hpp"
#include "window_core.hpp"

#include <QFont>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace vokari::ui {

namespace {

// The reactions reach the window through a weak handle: the queue lives inside the window, and a
// reaction must not keep it alive.
class Root {
public:
    explicit Root(const MainWindow& window) : weak_(window.as_weak()) {}

    QQuickWindow* window() const {
        auto w = weak_.upgrade();
        return w ? w->window() : nullptr;
    }
    QVariant get(const char* name) const {
        QQuickWindow* w = window();
        return w ? detail::state_holder(w, name)->property(name) : QVariant();
    }
    bool flag(const char* name) const { return get(name).toBool(); }
    int number(const char* name) const { return get(name).toInt(); }
    // Window-internal writes: the properties have no accessor, and QQmlProperty drops a binding.
    void set(const char* name, const QVariant& value) const {
        if (QQuickWindow* w = window()) QQmlProperty::write(detail::state_holder(w, name), QString::fromLatin1(name), value);
    }
    void focus(const char* object_name) const {
        QQuickWindow* w = window();
        if (!w) return;
        if (auto* item = w->findChild<QQuickItem*>(QString::fromLatin1(object_name))) item->forceActiveFocus();
    }
    void call(const char* function) const {
        if (QQuickWindow* w = window()) QMetaObject::invokeMethod(w, function);
    }
    // Runs `f` with the window, for firing callbacks through their invokers.
    template <class F>
    void with(F f) const {
        if (auto w = weak_.upgrade()) f(*w);
    }
    std::optional<MainWindow> main() const { return weak_.upgrade(); }

private:
    MainWindowWeak weak_;
};

QVariant eight_false() {
    QVariantList flags;
    for (int i = 0; i < 8; ++i) flags.append(false);
    return flags;
}

// The UI globals follow their states inside the write: they only pass the value on, and nothing
// else in the window waits for them.
void follow_with_globals(const MainWindow& window) {
    const auto follow = [&window](const char* state, std::function<void(const QVariant&)> apply) {
        QObject* holder = window.state_holder(state);
        // Made a child of the window, it ends with it.
        auto* relay = new detail::StateRelay([holder, state, apply] { apply(holder->property(state)); }, false,
                                             window.window());
        relay->listen(holder, state);
    };
    QQmlEngine* engine = qmlEngine(window.window());
    follow("english_ui", [engine](const QVariant& now) { RuntimeTextBridge::instance(engine)->set_to_english(now.toBool()); });
    follow("windows_platform",
           [engine](const QVariant& now) { PlatformInfo::instance(engine)->set_windows_platform(now.toBool()); });
    follow("ui_font_family", [](const QVariant& now) {
        QFont font = QGuiApplication::font();
        font.setFamily(now.toString());
        QGuiApplication::setFont(font);
    });
}

}  // namespace

void install_window_reactions(const MainWindow& window) {
    follow_with_globals(window);
    ReactionQueue& q = window.reactions();
    const Root r(window);
    const auto turned_on = [](const QVariant& now) { return now.toBool(); };

    q.watch("signed_in", [r](const QVariant& now, const QVariant&) {
        r.set("start_blocked", false);
        if (now.toBool()) return;
        r.set("region_picker_open", false);
        if (auto w = r.main()) w->invoke_cancel_audio_preparation();
    });
    q.watch("device_picker_open", [r](const QVariant& now, const QVariant&) {
        if (now.toBool()) {
            r.set("device_picker_highlight", r.get("device_picker_selected_row"));
            r.set("device_picker_scroll_y", 0);
            r.focus("device_picker_keys");
            return;
        }
        if (r.flag("settings_visible")) return;
        if (r.flag("device_picker_has_role") && r.number("device_picker_role") != 0) return;
        r.focus("main_key_scope");
    });
    q.watch("contact_page_visible", [r, turned_on](const QVariant& now, const QVariant&) {
        if (turned_on(now)) r.with([](const MainWindow& w) { w.invoke_reload_support_qr(); });
    });
    q.watch("language_routes_open", [r](const QVariant&, const QVariant&) {
        r.set("route_menu_open_flags", eight_false());
        if (r.flag("language_picker_slot_mode")) r.set("language_picker_open", false);
    });
    q.watch("low_balance", [r, turned_on](const QVariant& now, const QVariant&) {
        if (!turned_on(now)) return;
        r.set("api_key_extra_input", QString());
        r.set("api_key_input", QString());
        r.set("key_dialog_workspace_text", r.get("workspace_id_text"));
    });
    q.watch("language_picker_open", [r](const QVariant& now, const QVariant&) {
        if (now.toBool())
            r.call("sync_language_picker_selection");
        else
            r.focus("main_key_scope");
    });
    q.watch("sign_in_required", [r](const QVariant& now, const QVariant&) {
        if (now.toBool()) {
            r.set("settings_visible", false);
            r.set("login_method", static_cast<int>(SignInMethod::AnyMethod));
            r.set("sign_in_dialog_open", false);
            for (const char* flag : {"service_picker_open", "language_picker_open", "device_picker_open",
                                     "list_overlay_open", "low_balance", "meeting_app_example_open",
                                     "setup_popover_open"}) {
                r.set(flag, false);
            }
            r.set("api_key_input", QString());
            r.with([](const MainWindow& w) { w.invoke_load_sign_in_options(); });
        } else if (!r.flag("hifi_guide_open")) {
            r.focus("main_key_scope");
        }
        if (r.flag("hifi_guide_open")) {
            r.set("hifi_guide_focus_token", saturating_increment(r.number("hifi_guide_focus_token")));
        }
    });
    q.watch("managed_service", [r](const QVariant&, const QVariant&) { r.set("start_blocked", false); });
    q.watch("meeting_app_setup_available", [r](const QVariant& now, const QVariant&) {
        if (now.toBool()) return;
        r.set("meeting_app_example_open", false);
        r.set("setup_popover_open", false);
        r.set("setup_popover_anchor", to_variant(AnchorRect{}));
    });
    q.watch("meeting_app_example_open", [r](const QVariant& now, const QVariant&) {
        if (now.toBool() && !r.flag("meeting_app_setup_available")) r.set("meeting_app_example_open", false);
        if (!r.flag("meeting_app_example_open")) r.focus("main_key_scope");
    });
    q.watch("service_provider", [r](const QVariant&, const QVariant&) {
        r.set("list_overlay_open", false);
        r.set("voice_settings_error", QString());
        r.set("service_scroll_y", 0);
    });
    q.watch("service_picker_open", [r](const QVariant& now, const QVariant&) {
        if (now.toBool()) {
            r.set("service_picker_highlight", r.flag("service_picker_for_venue") ? r.get("venue_service_provider")
                                                                                  : r.get("service_provider"));
            r.focus("service_picker_keys");
        } else if (!r.flag("settings_visible")) {
            r.focus("main_key_scope");
        }
    });
    q.watch("session_active", [r](const QVariant&, const QVariant&) {
        // Each step reads the flag afresh: a step may have changed it.
        if (r.flag("session_active")) r.set("region_picker_open", false);
        if (r.flag("session_active") && (r.flag("language_picker_slot_mode") || r.flag("language_picker_slot_mode"))) {
            r.set("language_picker_open", false);
        }
        if (!r.flag("session_active")) r.with([](const MainWindow& w) { w.invoke_finish_archive_session(); });
    });
    q.watch("settings_visible", [r](const QVariant& now, const QVariant&) {
        r.set("monitor_volume_dragging", false);
        r.set("route_menu_open_flags", eight_false());
        r.set("ear_monitor_panel_open", false);
        if (now.toBool()) {
            if (!r.flag("low_balance")) r.set("key_dialog_venue", false);
            r.set("device_picker_venue", false);
            r.set("service_picker_for_venue", false);
            r.set("service_notice_for_venue", false);
            r.set("language_picker_open", false);
        } else {
            r.set("settings_active_row", -1);
            r.set("list_overlay_open", false);
            r.set("list_overlay_from_settings", false);
            r.set("list_overlay_tab_count", 0);
            r.set("voice_library_open", false);
            r.set("pending_page_index", -1);
        }
    });
    q.watch("settings_page", [r](const QVariant&, const QVariant&) {
        r.set("settings_active_row", -1);
        r.set("pending_page_index", -1);
        r.set("list_overlay_open", false);
        r.set("list_overlay_from_settings", false);
        r.set("list_overlay_kind", static_cast<int>(VoiceContext::InSettings));
    });
    q.watch("monitor_volume_dragging", [r](const QVariant& now, const QVariant&) {
        if (!now.toBool()) r.with([v = r.number("monitor_volume")](const MainWindow& w) { w.invoke_set_monitor_volume(v); });
    });
    q.watch("ear_monitor_panel_open", [r](const QVariant& now, const QVariant&) {
        if (!now.toBool()) r.with([v = r.number("monitor_volume")](const MainWindow& w) { w.invoke_set_monitor_volume(v); });
    });
    q.watch("session_mode", [r](const QVariant& now, const QVariant&) {
        for (const char* flag : {"service_picker_open", "language_picker_open", "device_picker_open",
                                 "list_overlay_open", "start_blocked", "service_notice_for_venue",
                                 "key_dialog_venue"}) {
            r.set(flag, false);
        }
        r.focus("main_key_scope");
        const int mode = now.toInt();
        if (mode == 0 || mode == 2) r.with([v = mode](const MainWindow& w) { w.invoke_session_mode_changed(v); });
        if (mode == 2 && r.flag("signed_in")) r.with([](const MainWindow& w) { w.invoke_refresh_account_profile(); });
    });
    q.watch("voice_training_open", [r, turned_on](const QVariant& now, const QVariant&) {
        if (turned_on(now)) r.with([](const MainWindow& w) { w.invoke_create_voice(); });
    });
    q.watch("voice_library_open", [r](const QVariant& now, const QVariant&) {
        if (now.toBool()) {
            r.set("voice_library_opened", true);
            return;
        }
        r.set("reference_reading_active", false);
        r.with([](const MainWindow& w) { w.invoke_request_voice_query(); });
    });
    q.watch("list_overlay_open", [r](const QVariant& now, const QVariant&) {
        if (now.toBool()) {
            const int rows = int(detail::plain(r.get("list_overlay_rows")).toList().size());
            const int current = r.number("list_overlay_selected");
            r.set("list_overlay_highlight", std::max(0, std::min(current, rows - 1)));
            r.set("list_overlay_scroll_y", 0);
            r.with([](const MainWindow& w) { WindowActions(w).scroll_list_overlay_row_into_view(); });
            r.focus("list_overlay_keys");
            return;
        }
        if (r.flag("settings_visible")) return;
        if (r.number("list_overlay_kind") >= static_cast<int>(VoiceContext::HostedPanel)) {
            r.set("voice_panel_focus_token", saturating_increment(r.number("voice_panel_focus_token")));
        } else {
            r.focus("main_key_scope");
        }
    });
    q.watch("reference_reading_active", [r](const QVariant& now, const QVariant&) {
        if (now.toBool()) {
            r.with([](const MainWindow& w) { w.invoke_start_reference_reading(); });
            return;
        }
        r.set("voice_training_open", false);
        r.with([](const MainWindow& w) { w.invoke_clear_reference_audio(); });
    });
}

}  // namespace vokari::ui
