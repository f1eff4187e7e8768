#pragma once
// The automatic translation node's label: which regional node the account's cached choice lands
// on, the nodes' measured latencies, and a fresh measurement every 30 s at most while the user is
// idle and signed in. It follows
// the account's changes and the window states it reads; its timer fires only when a measurement
// or a cached choice falls due.
#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "vokari/account/cached_node.hpp"
#include "vokari/api/session_mode.hpp"
#include "vokari/core/result.hpp"
#include "vokari/ui/main_window.hpp"

class QTimer;

namespace vokari::ui {
class StateWatch;
}

namespace vokari::wiring {

// What the route label needs of the account service.
class RouteAccount {
public:
    struct Identity {
        std::uint64_t generation = 0;
        std::string user_id;
        bool operator==(const Identity&) const = default;
    };
    virtual ~RouteAccount() = default;
    virtual std::optional<Identity> current_user_id() = 0;
    // Never blocks: the node chosen for the provider and mode, if one is cached.
    virtual std::optional<account::CachedNode> cached_node(api::ProviderKind provider, api::SessionMode mode) = 0;
    // Never blocks: the last measurement of the nodes for the provider and mode, if one is shown.
    virtual std::optional<account::CachedLatencies> cached_latencies(api::ProviderKind provider,
                                                                     api::SessionMode mode) = 0;
    // Re-runs the node selection: SignInRequired, or RouteProbeFailed with the account's words.
    virtual boost::asio::awaitable<Result<void, Error>> refresh_node_probe(api::ProviderKind provider,
                                                                            api::SessionMode mode) = 0;
    // `changed` runs on the UI thread after the user or the cached choice changed, while the
    // handle lives; none: the account tells nothing.
    virtual std::shared_ptr<void> follow_changes(std::function<void()> changed) {
        (void)changed;
        return nullptr;
    }
};

inline constexpr auto kRouteProbeLimit = std::chrono::seconds(12);
inline constexpr const char* kRouteProbeTimeout = "线路探测超时";

// The node selection within its limit: RouteProbeTimeout ("线路探测超时") when the limit passes first.
boost::asio::awaitable<Result<void, Error>> probe_route(std::shared_ptr<RouteAccount> account,
                                                        api::ProviderKind provider, api::SessionMode mode,
                                                        std::chrono::steady_clock::duration limit);

class RouteStatus {
public:
    // Shows the label at once; `probe_limit` is the measurement's limit.
    RouteStatus(ui::MainWindowWeak window, std::shared_ptr<RouteAccount> account,
                std::chrono::steady_clock::duration probe_limit = kRouteProbeLimit);
    ~RouteStatus();
    RouteStatus(const RouteStatus&) = delete;
    RouteStatus& operator=(const RouteStatus&) = delete;

    // Brings the label up to date at `now`; every change and the timer run it, and so do the tests.
    void tick(std::chrono::steady_clock::time_point now);
    bool probe_running() const { return running_->load(); }
    // When the timer fires next; none while nothing falls due.
    std::optional<std::chrono::milliseconds> next_due() const;

private:
    struct Key {
        RouteAccount::Identity identity;
        api::ProviderKind provider = api::ProviderKind::Doubao;
        api::SessionMode mode = api::SessionMode::Meeting;
        std::chrono::steady_clock::time_point started;
    };
    ui::MainWindowWeak window_;
    std::shared_ptr<RouteAccount> account_;
    std::chrono::steady_clock::duration limit_;
    std::optional<Key> key_;
    void arm(std::optional<std::chrono::steady_clock::duration> due);

    std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<QTimer> timer_;
    // Declared last: they stop before the rest goes.
    std::unique_ptr<ui::StateWatch> window_watch_;
    std::shared_ptr<void> account_follow_;
};

}  // namespace vokari::wiring
