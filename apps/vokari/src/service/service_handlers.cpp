// The service mode, the translation service, the node preference, the Qwen workspace id and the
// own-key guide. Every change is saved; a running session refuses mode and service changes, and
// a change stops both directions so that the next start runs with the new choice.
#include "service/service_handlers.hpp"
#include "shell/qt_text.hpp"

#include "session/window/audio_controls.hpp"
#include "vokari/core/log.hpp"
#include "vokari/providers/qwen/qwen_protocol.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/venue_controller.hpp"

// Qt last: its keyword macros would break the engine headers.
#include <QQuickWindow>

#include <utility>

namespace vokari::actions {

namespace {


constexpr std::string_view kStopFirst = "先停止翻译，再切换服务方式";

void stop_both_directions(HandlerContext& ctx) {
    if (ctx.commands) (void)ctx.commands->stop_both();
}

bool key_present(const HandlerContext& ctx, api::ProviderKind provider) {
    return ctx.provider_keys->get()[static_cast<std::size_t>(provider)];
}

// The account area shows what the mode and the selected service now allow.
void refresh_account_status(const ui::MainWindow& w, HandlerContext& ctx) {
    ctx.account->status_changed(w);
}

// Changes the settings and saves them. Through the writer the save is submitted under the lock,
// which keeps the order of the changes, and the report comes later on the UI thread; without
// one the report runs at once, after the lock is released (it may take it again).
// `change` returns the report, which may keep what the change replaced.
void change_and_save(const ui::MainWindow& w, HandlerContext& ctx, const std::function<SaveReport(Settings&)>& change) {
    Settings snapshot;
    SaveReport report;
    {
        auto s = ctx.settings->lock();
        report = change(*s);
        if (ctx.settings_writer) return save_settings_then(ctx, *s, w.as_weak(), std::move(report));
        snapshot = *s;
    }
    save_settings_then(ctx, snapshot, w.as_weak(), std::move(report));
}

}  // namespace

void change_service_mode(const ui::MainWindow& w, HandlerContext& ctx, AccessMode mode) {
    const auto standing = [&ctx] {
        return ctx.personal_key_mode->get() ? ui::AccessMode::PersonalKey : ui::AccessMode::Managed;
    };
    if (w.session_controller().is_running() || w.venue_controller().is_live()) {
        w.session_controller().show_failure(qs(kStopFirst));
        w.service_keys().show_service_mode_outcome(standing());
        return;
    }
    // The mode takes effect once the file holds it; a failed write puts the old one back.
    change_and_save(w, ctx, [&ctx, mode, standing](Settings& s) -> SaveReport {
        const AccessMode before = s.access_mode;
        const bool selected_before = s.access_mode_user_selected;
        s.access_mode = mode;
        s.access_mode_user_selected = true;
        return [&ctx, mode, before, selected_before, standing](const ui::MainWindow& win, const CommandStatus& saved) {
            if (!saved) {
                {
                    auto now = ctx.settings->lock();
                    if (now->access_mode == mode) {
                        now->access_mode = before;
                        now->access_mode_user_selected = selected_before;
                    }
                }
                hold_save_failure(win, qs("保存设置失败：" + saved.error().message));
                win.service_keys().show_service_mode_outcome(standing());
                return;
            }
            ctx.personal_key_mode->set(mode == AccessMode::PersonalKey);
            win.service_keys().show_service_mode_outcome(shown_access(mode));
            stop_both_directions(ctx);
            win.session_controller().mark_stopped();
            // A refused start's reasons were about the billing left behind.
            if (mode != before) win.session_controller().clear_failure();
            refresh_account_status(win, ctx);
        };
    });
}

void change_service_provider(const ui::MainWindow& w, HandlerContext& ctx, ui::ServiceProvider provider) {
    const auto put_back = [&] { w.service_keys().show_service_provider_refused(service_of(ctx.selected_provider->get())); };
    const bool signed_in = ctx.account->snapshot().has_value();
    // The picker offers Gemini and OpenAI for venues only; a signed-out user changes nothing.
    if ((provider != ui::ServiceProvider::Doubao && provider != ui::ServiceProvider::Qwen) || !signed_in) {
        put_back();
        refresh_account_status(w, ctx);
        return;
    }
    if (w.session_controller().is_running() || w.venue_controller().is_live()) {
        put_back();
        w.session_controller().show_failure(qs(kStopFirst));
        return;
    }
    // No automatic restart may bring back the old service.
    ctx.speak_restart.pending = false;
    ctx.listen_restart.pending = false;
    const api::ProviderKind chosen = provider_of(provider);
    ctx.selected_provider->set(chosen);
    auto s = ctx.settings->lock();
    s->provider = chosen;
    save_or_report(ctx, *s, w.as_weak());
    stop_both_directions(ctx);
    w.session_controller().mark_stopped();
    w.session_controller().clear_failure();
    w.service_keys().show_service_provider_chosen(key_present(ctx, chosen));
    refresh_account_status(w, ctx);
    ui::show_session_notice(w, QStringLiteral("配置已更改"));
}

NodePreference node_preference_of(ui::ServiceNode node) {
    switch (node) {
        case ui::ServiceNode::Automatic: return NodePreference::Auto;
        case ui::ServiceNode::Shanghai: return NodePreference::Shanghai;
        case ui::ServiceNode::Singapore: return NodePreference::Singapore;
    }
    return NodePreference::Auto;
}

ui::AccessMode shown_access(AccessMode mode) {
    return mode == AccessMode::PersonalKey ? ui::AccessMode::PersonalKey : ui::AccessMode::Managed;
}

AccessMode access_of(ui::AccessMode mode) {
    return mode == ui::AccessMode::PersonalKey ? AccessMode::PersonalKey : AccessMode::Managed;
}

ui::ServiceNode shown_node(NodePreference node) {
    switch (node) {
        case NodePreference::Auto: return ui::ServiceNode::Automatic;
        case NodePreference::Shanghai: return ui::ServiceNode::Shanghai;
        case NodePreference::Singapore: return ui::ServiceNode::Singapore;
    }
    return ui::ServiceNode::Automatic;
}

void select_service_node(const ui::MainWindow& w, HandlerContext& ctx, ui::ServiceNode node) {
    if (w.session_controller().is_running() || w.venue_controller().is_live()) return;
    const NodePreference chosen = node_preference_of(node);
    change_and_save(w, ctx, [settings = ctx.settings, chosen](Settings& s) -> SaveReport {
        const NodePreference before = s.translation_node;
        s.translation_node = chosen;
        return [settings, before, chosen](const ui::MainWindow& win, const CommandStatus& saved) {
            if (saved) return;
            {
                // A later choice stays.
                auto now = settings->lock();
                if (now->translation_node != chosen) return;
                now->translation_node = before;
            }
            win.service_keys().show_service_node_save_failed(shown_node(before));
            hold_save_failure(win, qs("节点设置保存失败：" + saved.error().message));
        };
    });
}

void save_workspace_id(const ui::MainWindow& w, HandlerContext& ctx, std::shared_ptr<KeyStore> keys,
                       const QString& text) {
    const std::string typed = text.trimmed().toStdString();
    const std::uint64_t entry = ++*ctx.workspace_entries;
    std::string id;
    if (!typed.empty()) {
        auto normalized = providers::qwen::normalize_workspace_id(typed);
        if (!normalized) {
            w.service_keys().show_workspace_refused();
            return;
        }
        id = std::move(*normalized);
    }
    // The key dialog and the settings row wait for the outcome: saved, or the old id put back.
    w.service_keys().show_workspace_saving();
    change_and_save(w, ctx, [settings = ctx.settings, keys = std::move(keys), id, entries = ctx.workspace_entries,
                             entry](Settings& s) -> SaveReport {
        std::string before = std::exchange(s.qwen_workspace_id, id);
        return [settings, keys, before = std::move(before), id, entries, entry](const ui::MainWindow& win,
                                                                                 const CommandStatus& saved) {
            // A newer entry owns the window's state (the screens take the id from the field only
            // when the state says saved); its own outcome follows.
            const bool newest = *entries == entry;
            if (!saved) {
                log::err("VOKARI_SETTINGS save failed: " + saved.error().message);
                {
                    // A later choice stays.
                    auto now = settings->lock();
                    if (now->qwen_workspace_id == id) now->qwen_workspace_id = before;
                }
                if (newest) win.service_keys().show_workspace_save_failed();
                return;
            }
            if (keys && keys->session_keys) {
                auto session_keys = keys->session_keys->get();
                session_keys.qwen_workspace_id = id.empty() ? std::nullopt : std::optional<std::string>(id);
                keys->session_keys->set(std::move(session_keys));
            }
            win.service_keys().show_workspace_saved(qs(id), newest);
        };
    });
}

void register_service_handlers(const ui::MainWindow& window, ServicePorts ports) {
    const ui::MainWindowWeak weak = window.as_weak();
    const std::shared_ptr<HandlerContext> ctx = ports.meeting;
    // The service's choices come from the window's service and key controller.
    const ui::ServiceKeysController* service = &window.service_keys();
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::Service);
    QObject::connect(service, &ui::ServiceKeysController::service_mode_requested, receiver, [weak, ctx](ui::AccessMode mode) {
        if (auto w = weak.upgrade()) change_service_mode(*w, *ctx, access_of(mode));
    });
    QObject::connect(service, &ui::ServiceKeysController::service_provider_requested, receiver, [weak, ctx](ui::ServiceProvider provider) {
        if (auto w = weak.upgrade()) change_service_provider(*w, *ctx, provider);
    });
    QObject::connect(service, &ui::ServiceKeysController::service_node_requested, receiver, [weak, ctx](ui::ServiceNode node) {
        if (auto w = weak.upgrade()) select_service_node(*w, *ctx, node);
    });
    QObject::connect(service, &ui::ServiceKeysController::workspace_save_requested, receiver,
                     [weak, ctx, keys = ports.keys](const QString& text) {
                         if (auto w = weak.upgrade()) save_workspace_id(*w, *ctx, keys, text);
                     });
}

}  // namespace vokari::actions
