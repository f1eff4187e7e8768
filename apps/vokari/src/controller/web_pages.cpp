/*
 * Decides whether a web address may be opened and wraps that check around the browser call. An
 * address must first be well formed, then belong either to an official https origin or to the
 * origin of the current service.
 */
#include "controller/web_pages.hpp"

#include "vokari/account/url.hpp"
#include "controller/app_helpers.hpp"

namespace vokari::controller {

bool may_open_web_address(std::string_view address, const std::optional<std::string>& service_base) {
    // The parser accepts surrounding blanks; the opener must get exactly what was checked.
    if (address.empty() || address.find_first_of(" \t\r\n") != std::string_view::npos) return false;
    const auto url = account::parse_url(address);
    // Addresses carrying a user name or password are refused, as is one without a host.
    if (!url || !url->username.empty() || !url->password.empty() || url->host.empty()) return false;
    // The text must equal the parser's own spelling of it, so nothing the parser silently
    // normalised gets through.
    if (url->serialize() != address) return false;
    if (url->scheme == "https" && account::is_official_origin(*url)) return true;
    if (!service_base) return false;
    const auto base = account::parse_url(*service_base);
    // Plain http can pass only here, for the service's own origin.
    return base && (base->scheme == "https" || base->scheme == "http") && base->origin() == url->origin();
}

std::function<handlers::CommandResult(const std::string&)> checked_browser_opener(
    ui::MainWindowWeak window, std::function<std::optional<std::string>()> service_base,
    std::function<void(const ui::MainWindow&, const std::string&)> on_failure) {
    return [window = std::move(window), service_base = std::move(service_base),
            on_failure = std::move(on_failure)](const std::string& address) -> handlers::CommandResult {
        // The service address is asked for at every call, so a later change counts.
        if (!may_open_web_address(address, service_base ? service_base() : std::nullopt)) {
            return std::string(kInvalidServicePage);
        }
        open_in_browser(window, address, on_failure);
        return std::nullopt;
    };
}

}  // namespace vokari::controller
