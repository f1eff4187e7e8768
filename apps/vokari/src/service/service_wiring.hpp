#pragma once
// Start-up's part for how translation is reached: the window shows the saved service, mode and
// node; the service choice handlers are registered; the guides open through the checked opener
// against the service of this run; a direction change stops both directions and drops their
// pending starts; and the automatic node's label follows a measurement.
#include <memory>

#include "account/account_link.hpp"
#include "settings_window/meeting_language_control.hpp"
#include "service/route_status.hpp"
#include "shell/handler_context.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

struct ServiceWiringDeps {
    std::shared_ptr<actions::HandlerContext> handlers;
    std::shared_ptr<AccountLink> account;
    std::shared_ptr<MeetingLanguages> meeting_languages;  // may be empty
    // The RTC installation plays through the SDK's own devices.
    bool rtc_installed = false;
};

// What start-up keeps until the window closes.
struct ServiceWiring {
    std::unique_ptr<RouteStatus> route_status;
    // The guides' opener, checked against the service of this run.
    std::shared_ptr<const actions::WebPages> web_pages;
};

// The route label's view of the account link; signed out while no client is attached.
std::shared_ptr<RouteAccount> route_account(std::shared_ptr<AccountLink> link, bool rtc_installed);

// Writes the saved choices into the window and readies what the service handlers use (they are
// registered with every other handler). UI thread, before the
// event loop.
ServiceWiring wire_service_choice(const ui::MainWindow& window, const ServiceWiringDeps& deps);

}  // namespace vokari::wiring
