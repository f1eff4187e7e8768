/*
 * Puts the saved service choices into the window and the shared handler context at start-up, and
 * links the route label to the account. wire_service_choice writes the choices first, then hooks
 * direction changes, then builds the page opener and the RouteStatus, which the caller receives
 * and owns. The account adapter asks the link for its client on each query or probe, so a client
 * attached or removed later is seen without wiring again.
 */
#include "service/service_wiring.hpp"

#include "vokari/account/cached_node.hpp"
#include "vokari/account/node_selection.hpp"
#include "account/account_timers.hpp"
#include "session/window/audio_controls.hpp"
#include "service/service_handlers.hpp"
#include "service/web_pages.hpp"
#include "vokari/ui/service_keys_controller.hpp"

#include <QString>

namespace vokari::wiring {

namespace {

// Without a client the queries answer none and a probe ends with SignInRequired, which RouteStatus
// shows as signed out.
class LinkRouteAccount final : public RouteAccount {
public:
    LinkRouteAccount(std::shared_ptr<AccountLink> link, bool rtc) : link_(std::move(link)), rtc_(rtc) {}

    std::optional<Identity> current_user_id() override {
        auto client = link_->client();
        if (!client) return std::nullopt;
        // The qualifier is needed: the bare name would find this member function, which hides the
        // free one.
        auto id = wiring::current_user_id(*client);
        if (!id) return std::nullopt;
        return Identity{id->first, std::move(id->second)};
    }

    std::optional<account::CachedNode> cached_node(api::ProviderKind provider, api::SessionMode mode) override {
        auto client = link_->client();
        if (!client) return std::nullopt;
        return account::cached_node(*client, provider, mode);
    }

    std::optional<account::CachedLatencies> cached_latencies(api::ProviderKind provider,
                                                             api::SessionMode mode) override {
        auto client = link_->client();
        if (!client) return std::nullopt;
        return account::cached_latencies(*client, provider, mode);
    }

    std::shared_ptr<void> follow_changes(std::function<void()> changed) override {
        return link_->changes()->follow(std::move(changed));
    }

    boost::asio::awaitable<Result<void, Error>> refresh_node_probe(api::ProviderKind provider,
                                                                    api::SessionMode mode) override {
        auto client = link_->client();
        if (!client) co_return Err(ErrorCode::SignInRequired, std::string(account::kSignInFirst));
        auto work = link_->begin_work();
        // The copy lives in the coroutine's frame, so the probe keeps one client across its
        // suspension, whatever the link holds by then. The work handle above is likewise held
        // until the coroutine ends.
        const account::AccountClient held = *client;
        auto probed = co_await account::refresh_node_probe(held, provider, mode, rtc_);
        if (!probed) co_return Err(ErrorCode::RouteProbeFailed, account::failure_text(probed.error()));
        co_return Result<void, Error>{};
    }

private:
    std::shared_ptr<AccountLink> link_;
    bool rtc_;
};

}  // namespace

std::shared_ptr<RouteAccount> route_account(std::shared_ptr<AccountLink> link, bool rtc_installed) {
    return std::make_shared<LinkRouteAccount>(std::move(link), rtc_installed);
}

ServiceWiring wire_service_choice(const ui::MainWindow& window, const ServiceWiringDeps& deps) {
    auto ctx = deps.handlers;
    {
        // Held to the end of this block, so the context and the window take their values from one
        // state of the settings.
        auto s = ctx->settings->lock();
        const auto service = actions::service_of(s->provider);
        ctx->selected_provider->set(s->provider);
        ctx->personal_key_mode->set(s->access_mode == AccessMode::PersonalKey);
        // The header names the service the next start uses, whichever of the four it is.
        window.service_keys().show_service_choice(ui::ServiceChoiceShown{
            .service = service,
            .access = actions::shown_access(s->access_mode),
            .node = actions::shown_node(s->translation_node),
            .workspace_id = QString::fromStdString(s->qwen_workspace_id),
            .key_present = ctx->provider_keys->get()[static_cast<std::size_t>(service)],
        });
    }


    if (deps.meeting_languages) {
        // A new direction must not be started under the old one by a pending start.
        deps.meeting_languages->set_on_direction_changed([weak = std::weak_ptr(ctx)] {
            // The callback holds the context weakly, so it does not prolong its life and does
            // nothing once it is gone.
            auto c = weak.lock();
            if (!c) return;
            c->speak_restart.pending = false;
            c->listen_restart.pending = false;
            // The pending starts are dropped above even when there are no commands to stop.
            if (!c->commands) return;
            (void)c->commands->stop_both();
        });
    }

    ServiceWiring wiring;
    wiring.web_pages = account_web_pages(
        window.as_weak(), deps.account, [](const ui::MainWindow& w, const std::string& error, const std::string& address) {
            // The guide card shows the address beside the error, to be copied into a browser.
            w.service_keys().show_key_guide_failed(QString::fromStdString(error), QString::fromStdString(address));
        });
    // Its constructor only queues the first tick, which therefore runs once the event loop turns
    // and reads the choices written above.
    wiring.route_status =
        std::make_unique<RouteStatus>(window.as_weak(), route_account(deps.account, deps.rtc_installed));
    return wiring;
}

}  // namespace vokari::wiring
