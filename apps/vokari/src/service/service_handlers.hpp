#pragma once
// How translation is reached: the service mode (managed service or the user's own keys), the
// translation service, the managed service's node preference and the Qwen workspace id. Each
// choice is saved, and the next start uses it.
#include <memory>

#include "shell/handler_context.hpp"
#include "shell/service_choice.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

// A service change ends the running meeting; the workspace id also goes to the sessions' keys.
struct ServicePorts {
    std::shared_ptr<HandlerContext> meeting;
    std::shared_ptr<KeyStore> keys;  // none: the id is only saved
};

// change_service_mode, change_service_provider, select_service_node and save_workspace_id.
void register_service_handlers(const ui::MainWindow& window, ServicePorts ports);

// true: the managed service; false: the user's own keys. Refused while a session runs.
void change_service_mode(const ui::MainWindow& window, HandlerContext& ctx, AccessMode mode);
// Provider order (0 Doubao, 1 Gemini, 2 OpenAI, 3 Qwen); only Doubao and Qwen, and only for a
// signed-in user. A refusal puts the window's choice back.
void change_service_provider(const ui::MainWindow& window, HandlerContext& ctx, ui::ServiceProvider provider);
// A failed save puts the old node back.
void select_service_node(const ui::MainWindow& window, HandlerContext& ctx, ui::ServiceNode node);

// The saved node preference and the window's node name the same three choices; each is told by
// name, so that either list may be reordered.
NodePreference node_preference_of(ui::ServiceNode node);
ui::ServiceNode shown_node(NodePreference node);
// The settings' access mode as the window shows it, and back.
ui::AccessMode shown_access(AccessMode mode);
AccessMode access_of(ui::AccessMode mode);
// A bare workspace id or a Qwen workspace address; blank clears it.
void save_workspace_id(const ui::MainWindow& window, HandlerContext& ctx, std::shared_ptr<KeyStore> keys,
                       const QString& text);

}  // namespace vokari::actions
