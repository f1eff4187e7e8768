#include "account/account_area.hpp"

#include "account/account_link.hpp"
#include "account/account_handlers.hpp"
#include "shell/handler_context.hpp"
#include "vokari/ui/account_controller.hpp"

namespace vokari::wiring {

AccountArea::AccountArea(std::shared_ptr<AccountLink> link)
    : link_(std::move(link)), writer_(account_status_writer(state_, stops_)) {
    pages_->stops = stops_;
}

void AccountArea::wire(const ui::MainWindow& window, actions::HandlerContext& ctx, actions::AccountFlows& flows) {
    *state_ = AccountAreaState{ctx.personal_key_mode, ctx.selected_provider, ctx.provider_keys};
    ctx.account = linked_account(link_, writer_);
    flows.apply_status = writer_;

    pages_->link = link_;
    pages_->generation = flows.generation;
    pages_->follow = flows.follow;
    pages_->recharge_link = recharge_link_;
    flows.clear_recharge_link = [cache = recharge_link_] { cache->clear(); };
    flows.check_update = [pages = pages_](const ui::MainWindow& w, const account::AccountClient& client) {
        check_client_update(w, *pages, client);
    };
    // Start-up's own write: the window opens showing the account as it stands (signed out until
    // the stored sign-in is restored).
    ctx.account->status_changed(window);
}

void AccountArea::register_page_handlers(const ui::MainWindow& window) const {
    register_account_page_handlers(window, pages_);
}

void AccountArea::client_attached(const ui::MainWindow& window) {
    // Fired before the client existed, the sign-in options found nothing to ask.
    window.account_controller().load_sign_in_options();
}

}  // namespace vokari::wiring
