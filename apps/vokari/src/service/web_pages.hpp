#pragma once
// Which web addresses the program opens in the user's browser: https pages of the official
// service origins, and pages of the service this run talks to. Anything else, and anything that
// could read as an option of the opener, is refused.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/handler_context.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

inline constexpr const char* kInvalidServicePage = "服务网页地址无效";

// `service_base`: the account client's address of this run, if any.
bool may_open_web_address(std::string_view address, const std::optional<std::string>& service_base);

class AccountLink;

// A page the browser did not open: the error text and the page's address, which the user can
// still open by hand.
using PageNotOpened = std::function<void(const ui::MainWindow&, const std::string& error, const std::string& address)>;

// The handlers' web pages on the account client's service: a refused address gives
// kInvalidServicePage at once; an allowed one is opened on a worker, and a browser that cannot be
// started reaches `on_failure` on the UI thread.
std::shared_ptr<const actions::WebPages> account_web_pages(ui::MainWindowWeak window, std::shared_ptr<AccountLink> link,
                                                            PageNotOpened on_failure);

}  // namespace vokari::wiring
