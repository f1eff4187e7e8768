#pragma once
// Start-up's wiring of the account area: the one writer, bound to the service choice that the
// handlers share; the account web-page handlers; the client-update check of the sign-in options;
// the recharge link that sign-out and the account timer clear.
#include <memory>
#include <optional>

#include "account/account_status.hpp"
#include "account/account_pages.hpp"

namespace vokari::actions {
struct AccountFlows;
struct HandlerContext;
}  // namespace vokari::actions

namespace vokari::wiring {

class AccountLink;

class AccountArea {
public:
    explicit AccountArea(std::shared_ptr<AccountLink> link);

    // The one writer of the account area. Until `wire` it reads a signed-out default choice.
    const AccountStatusWriter& writer() const { return writer_; }
    void write(const ui::MainWindow& window, const std::optional<account::Profile>& profile) const {
        writer_(window, profile);
    }
    const std::shared_ptr<RechargeLinkCache>& recharge_link() const { return recharge_link_; }

    // Binds the writer to the handlers' service choice, gives the account handlers the writer,
    // the client-update check and the recharge link's clearing, and writes the area once.
    void wire(const ui::MainWindow& window, actions::HandlerContext& ctx, actions::AccountFlows& flows);
    // The stop steps a required update runs, once start-up has the meeting's and the venue's.
    void stop_sessions_with(SessionStops stops) { *stops_ = std::move(stops); }
    // The account's profile refresh step that a recharge runs, once the account handlers exist.
    void refresh_profile_with(std::function<void(const ui::MainWindow&)> step) { pages_->refresh_profile = std::move(step); }
    // The account web-page handlers; part of the one registration of the window's handlers.
    void register_page_handlers(const ui::MainWindow& window) const;

    // Once the account client exists: the sign-in options and the client-update check.
    static void client_attached(const ui::MainWindow& window);

private:
    std::shared_ptr<AccountLink> link_;
    std::shared_ptr<AccountAreaState> state_ = std::make_shared<AccountAreaState>();
    std::shared_ptr<SessionStops> stops_ = std::make_shared<SessionStops>();
    AccountStatusWriter writer_;
    std::shared_ptr<RechargeLinkCache> recharge_link_ = std::make_shared<RechargeLinkCache>();
    std::shared_ptr<AccountPages> pages_ = std::make_shared<AccountPages>();
};

}  // namespace vokari::wiring
