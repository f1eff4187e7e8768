/*
 * Answers the window's request for a key guide: builds the address from the service base, the
 * provider and the interface language, opens it, and shows a refusal when a step fails.
 */
#include "service/api_key_guide.hpp"

#include "session/session_texts.hpp"
#include "shell/qt_text.hpp"
#include "shell/service_choice.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"

namespace vokari::actions {

void open_api_key_guide(const ui::MainWindow& w, const WebPages& pages, ui::ServiceProvider service) {
    // Shown when there is no base or no address comes from it; a failed open replaces it with its
    // own message.
    std::string error = "服务网页地址无效";
    if (const auto base = pages.service_base()) {
        if (auto url = app::api_keys_guide_url(*base, provider_of(service), w.navigation().english_ui())) {
            const CommandStatus opened = pages.open(*url);
            if (opened) return;
            error = opened.error().message;
        }
    }
    w.service_keys().show_key_guide_refused(qs(error));
}

void register_api_key_guide_handler(const ui::MainWindow& window, std::shared_ptr<const WebPages> pages) {
    // The handler holds the window weakly, so a request arriving after the window has gone does
    // nothing.
    const ui::MainWindowWeak weak = window.as_weak();
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::ApiKeyGuide);
    QObject::connect(&window.service_keys(), &ui::ServiceKeysController::key_guide_requested, receiver,
                     [weak, pages = std::move(pages)](ui::ServiceProvider service) {
                         if (auto w = weak.upgrade()) open_api_key_guide(*w, *pages, service);
                     });
}

}  // namespace vokari::actions
