#pragma once
// Which web addresses the program opens in the user's browser: https pages of the official
// service origins, and pages of the service this run talks to. Anything else, and anything that
// could read as an option of the opener, is refused.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "controller/handlers/handler_context.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::controller {

inline constexpr const char* kInvalidServicePage = "服务网页地址无效";

// `service_base`: the account client's address of this run, if any.
bool may_open_web_address(std::string_view address, const std::optional<std::string>& service_base);

// The handlers' opener: a refused address gives kInvalidServicePage at once; an allowed one is
// opened on a worker, and a browser that cannot be started reaches `on_failure` on the UI thread.
std::function<handlers::CommandResult(const std::string&)> checked_browser_opener(
    ui::MainWindowWeak window, std::function<std::optional<std::string>()> service_base,
    std::function<void(const ui::MainWindow&, const std::string&)> on_failure);

}  // namespace vokari::controller
