#pragma once
// The key screens and the saved preferences.
#include <functional>
#include <memory>

#include "shell/handler_context.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

// The key screens and the saved preferences, which also rewrite the meeting's pickers and lists.
struct PreferencePorts {
    std::shared_ptr<HandlerContext> meeting;
    std::shared_ptr<KeyStore> keys;  // none: the key handlers ignore their calls
};

// The key dialog's save; the interface language, the
// appearance and the end of the first-run setup.
void register_preference_handlers(const ui::MainWindow& window, PreferencePorts ports);

// Stores one service's key (provider order; empty or blank removes it) in the file and in the
// keys sessions use. The dialog's entry also writes its result line.
// A credentials file found unreadable at start, said on the error line with the way on (a second
// save sets it aside as `aside_name`) until it is set aside.
void hold_credentials_unreadable(const ui::MainWindow& window, const std::string& aside_name);

void save_api_key(const ui::MainWindow& window, HandlerContext& ctx, KeyStore* keys, api::ProviderKind service,
                  const QString& key);
void save_api_key_from_dialog(const ui::MainWindow& window, HandlerContext& ctx, KeyStore* keys, api::ProviderKind service,
                              const QString& key);
void set_ui_language(const ui::MainWindow& window, HandlerContext& ctx, bool english);
void save_appearance(const ui::MainWindow& window, HandlerContext& ctx, bool dark);
// A failed save is shown on the window (`onboarding_save_error`), so setup does not come back
// at every start without a word.
void finish_onboarding(const ui::MainWindow& window, HandlerContext& ctx);

}  // namespace vokari::actions
