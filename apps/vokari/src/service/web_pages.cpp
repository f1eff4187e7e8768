/*
 * Checks whether a web address may go to the user's browser, and hands over one that passes. The
 * WebPages object made by the factory asks the account link for the service's base address at each
 * call and tests the address against it. A refusal comes back as an error at once, while a failure
 * of the browser arrives later through the callback.
 */
#include "service/web_pages.hpp"

#include "vokari/account/url.hpp"
#include "account/account_link.hpp"
#include "shell/browser_opener.hpp"

namespace vokari::wiring {

bool may_open_web_address(std::string_view address, const std::optional<std::string>& service_base) {
    // The parser accepts surrounding blanks; the opener must get exactly what was checked.
    if (address.empty() || address.find_first_of(" \t\r\n") != std::string_view::npos) return false;
    const auto url = account::parse_url(address);
    if (!url || !url->username.empty() || !url->password.empty() || url->host.empty()) return false;
    // Only an address already in the parser's normal form passes, so the text the opener gets has
    // no second reading that the checks did not see.
    if (url->serialize() != address) return false;
    if (url->scheme == "https" && account::is_official_origin(*url)) return true;
    if (!service_base) return false;
    const auto base = account::parse_url(*service_base);
    // Origins are compared, so the path of either address plays no part; a plain http page passes
    // only when the service's own base has that same http origin.
    return base && (base->scheme == "https" || base->scheme == "http") && base->origin() == url->origin();
}

namespace {

class AccountWebPages final : public actions::WebPages {
public:
    AccountWebPages(ui::MainWindowWeak window, std::shared_ptr<AccountLink> link, PageNotOpened on_failure)
        : window_(std::move(window)), link_(std::move(link)), on_failure_(std::move(on_failure)) {}

    // The account client attaches after start-up, so the address is read at each use.
    std::optional<std::string> service_base() const override {
        if (auto client = link_->client()) return client->base().serialize();
        return std::nullopt;
    }

    actions::CommandStatus open(const std::string& address) const override {
        if (!may_open_web_address(address, service_base()))
            return Err(ErrorCode::ServicePageInvalid, std::string(kInvalidServicePage));
        // The callback and the address are copied into the closure, which may run after this call
        // has returned.
        open_in_browser(window_, address, [on_failure = on_failure_, address](const ui::MainWindow& w, const std::string& error) {
            if (on_failure) on_failure(w, error, address);
        });
        return {};
    }

private:
    ui::MainWindowWeak window_;
    std::shared_ptr<AccountLink> link_;
    PageNotOpened on_failure_;
};

}  // namespace

std::shared_ptr<const actions::WebPages> account_web_pages(ui::MainWindowWeak window, std::shared_ptr<AccountLink> link,
                                                            PageNotOpened on_failure) {
    return std::make_shared<AccountWebPages>(std::move(window), std::move(link), std::move(on_failure));
}

}  // namespace vokari::wiring
