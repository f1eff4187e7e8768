/*
 * Keeps the route label and node latencies current and measures the route from time to time, all
 * through tick. Window changes, account changes and a single-shot timer lead there; tick shows the
 * account's cached values, arms the timer for the earliest moment something falls due and, if
 * conditions allow, starts a probe on a worker. The probe races a deadline, and its result is
 * shown only if the user, provider and mode are still the ones it began with.
 */
#include "service/route_status.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <QTimer>

#include <algorithm>
#include <variant>

#include "service/service_handlers.hpp"
#include "shell/ui_worker.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/state_watch.hpp"
#include "vokari/ui/venue_controller.hpp"

namespace vokari::wiring {

// The window states this file follows, by their typed names.
using State = ui::WatchedState;

namespace {

struct Scope {
    api::ProviderKind provider = api::ProviderKind::Doubao;
    api::SessionMode mode = api::SessionMode::Meeting;
};

// Venue mode has its own chosen service; every other mode, Archive included, takes the account's
// and counts as Meeting.
Scope scope_of(const ui::MainWindow& w) {
    Scope s;
    const bool venue = w.session_controller().mode() == ui::SessionMode::Venue;
    const ui::ServiceProvider chosen =
        venue ? w.venue_controller().chosen_service() : w.account_controller().service_provider();
    s.provider = actions::provider_of(chosen);
    s.mode = venue ? api::SessionMode::Venue : api::SessionMode::Meeting;
    return s;
}

// An empty optional compares unequal to any string, so a missing node and an unknown id both end
// as NoRegionFound.
ui::FoundRegion region_of(const std::optional<std::string>& node) {
    if (node == "cn-shanghai-1") return ui::FoundRegion::ShanghaiFound;
    if (node == "sg-1") return ui::FoundRegion::SingaporeFound;
    return ui::FoundRegion::NoRegionFound;
}

QList<ui::window_logic::NodeLatencyShown> latencies_shown(const std::vector<account::NodeLatency>& measured) {
    QList<ui::window_logic::NodeLatencyShown> shown;
    for (const auto& m : measured) {
        const auto region = region_of(m.node_id);
        if (region == ui::FoundRegion::NoRegionFound) continue;
        // A measured round trip is never shown as none: under half a millisecond reads 1 ms.
        auto ms = std::chrono::round<std::chrono::milliseconds>(m.latency).count();
        if (m.latency > std::chrono::nanoseconds::zero()) ms = std::max<std::int64_t>(ms, 1);
        // The clamp keeps the count within int: a zero or negative latency shows as 0, and
        // anything above 999999 ms as 999999.
        shown.push_back({region, static_cast<int>(std::clamp<std::int64_t>(ms, 0, 999999))});
    }
    return shown;
}

}  // namespace

boost::asio::awaitable<Result<void, Error>> probe_route(std::shared_ptr<RouteAccount> account,
                                                        api::ProviderKind provider, api::SessionMode mode,
                                                        std::chrono::steady_clock::duration limit) {
    using namespace boost::asio::experimental::awaitable_operators;
    boost::asio::steady_timer deadline(co_await boost::asio::this_coro::executor, limit);
    // The first to finish cancels the other, and the variant's index names the winner: 0 the
    // probe, 1 the deadline. A probe that ends with an Err still wins, since only an exception
    // counts as failure here.
    auto raced = co_await (account->refresh_node_probe(provider, mode) ||
                           deadline.async_wait(boost::asio::use_awaitable));
    if (raced.index() == 1) co_return Err(ErrorCode::RouteProbeTimeout, kRouteProbeTimeout);
    co_return std::get<0>(std::move(raced));
}

RouteStatus::RouteStatus(ui::MainWindowWeak window, std::shared_ptr<RouteAccount> account,
                         std::chrono::steady_clock::duration probe_limit)
    : window_(std::move(window)), account_(std::move(account)), limit_(probe_limit),
      timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    // It fires seldom: on time rather than in a coarse window.
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { tick(std::chrono::steady_clock::now()); });
    const auto follow = [this] { tick(std::chrono::steady_clock::now()); };
    if (auto w = window_.upgrade()) {
        // The list has to cover each window state that tick reads; one left out would leave the
        // label stale until something else ran tick.
        window_watch_ = std::make_unique<ui::StateWatch>(
            *w,
            std::initializer_list<State>{State::signed_in, State::session_mode, State::service_provider,
                                         State::venue_service_provider, State::session_active,
                                         State::venue_live, State::access_mode},
            ui::StateWatch::Delivery::NextTurn, follow);
    }
    // The returned handle keeps the subscription alive, so it is stored as a member.
    account_follow_ = account_->follow_changes(follow);
    // The label as things stand at start-up, once the loop turns.
    timer_->start(0);
}

RouteStatus::~RouteStatus() = default;

std::optional<std::chrono::milliseconds> RouteStatus::next_due() const {
    if (!timer_->isActive()) return std::nullopt;
    return std::chrono::milliseconds(timer_->remainingTime());
}

void RouteStatus::arm(std::optional<std::chrono::steady_clock::duration> due) {
    if (!due) {
        timer_->stop();
        return;
    }
    // Rounding up keeps the timer from firing before the due moment: 1.2 ms arms 2 ms. A moment
    // already past gives at least 1 ms. Starting again replaces the earlier deadline.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*due);
    timer_->start(std::max<std::chrono::milliseconds>(ms, std::chrono::milliseconds(1)));
}

void RouteStatus::tick(std::chrono::steady_clock::time_point now) {
    auto w = window_.upgrade();
    if (!w) return;
    const auto identity = account_->current_user_id();
    // Signed out, nothing can fall due: the label is cleared and the timer stopped, and the next
    // tick comes from a window or account change.
    if (!identity || !w->account_controller().is_signed_in()) {
        w->service_keys().show_route_region(ui::FoundRegion::NoRegionFound);
        w->service_keys().show_node_latencies({});
        arm(std::nullopt);
        return;
    }
    const Scope scope = scope_of(*w);
    const auto cached = account_->cached_node(scope.provider, scope.mode);
    w->service_keys().show_route_region(region_of(cached ? std::optional(cached->node_id) : std::nullopt));
    // The label changes by itself when a stored choice lapses.
    std::optional<std::chrono::steady_clock::duration> due = cached ? cached->remaining : std::nullopt;
    // Keeps the earliest moment: with 12 s left on the cached node, a 30 s wait leaves 12 s; with
    // nothing due yet, it sets 30 s.
    const auto sooner = [&due](std::chrono::steady_clock::duration d) { due = due ? std::min(*due, d) : d; };
    const auto latencies = account_->cached_latencies(scope.provider, scope.mode);
    w->service_keys().show_node_latencies(latencies ? latencies_shown(latencies->measured)
                                                    : QList<ui::window_logic::NodeLatencyShown>{});
    if (latencies) sooner(latencies->remaining);

    const bool archive = w->session_controller().mode() == ui::SessionMode::Archive;
    // In these states no probe starts, but the timer still follows the cached values, so the label
    // keeps up when they lapse.
    if (w->session_controller().is_running() || w->venue_controller().is_live() ||
        w->service_keys().access_mode() != ui::AccessMode::Managed || archive) {
        arm(due);
        return;
    }
    constexpr auto kRemeasureAfter = std::chrono::seconds(30);
    // The same user, provider and mode wait out 30 s: a probe started 10 s ago arms the timer for
    // 20 s, or sooner if a cached value lapses. A change in any of them skips the wait.
    if (key_ && key_->identity == *identity && key_->provider == scope.provider && key_->mode == scope.mode &&
        std::chrono::duration_cast<std::chrono::seconds>(now - key_->started) < kRemeasureAfter) {
        sooner(key_->started + kRemeasureAfter - now);
        arm(due);
        return;
    }
    // The exchange tests and claims the flag in one step. If a probe is still running, key_ stays
    // as it was, so a later tick can still measure the new choice without waiting.
    if (running_->exchange(true)) {
        arm(due);
        return;
    }
    // Recorded at the start rather than on success, so a failed probe also waits 30 s before the
    // next.
    key_ = Key{*identity, scope.provider, scope.mode, now};
    sooner(kRemeasureAfter);
    arm(due);
    w->service_keys().route_measurement_started();

    using Outcome = Result<void, Error>;
    start_worker<Outcome>(
        window_, probe_route(account_, scope.provider, scope.mode, limit_),
        [](std::string text) -> Outcome { return Err(ErrorCode::RouteProbeFailed, std::move(text)); },
        [running = running_, account = account_, probed = *identity, scope](const ui::MainWindow& w, Outcome result) {
            // Cleared before the check below, so a dropped result still lets the next probe start.
            // The callback captures the shared flag and the account instead of this, and so does
            // not need the RouteStatus to be alive.
            running->store(false);
            const Scope now_scope = scope_of(w);
            if (account->current_user_id() != probed || now_scope.provider != scope.provider ||
                now_scope.mode != scope.mode) {
                return;
            }
            w.service_keys().show_route_measured(!result);
        });
}

}  // namespace vokari::wiring
