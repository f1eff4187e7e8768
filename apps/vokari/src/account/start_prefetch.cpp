/*
 * Awaits the account check if one is set, then logs the time taken; a failed check returns before
 * the log line, and without a check the prefetch simply succeeds.
 */
#include "account/start_prefetch.hpp"

#include "vokari/core/log.hpp"

#include <chrono>
#include <string>

namespace vokari::actions {

engine::Task<Status> start_prefetch(PrefetchAccount account) {
    const auto t0 = std::chrono::steady_clock::now();
    if (account.check_account) {
        auto checked = co_await account.check_account();
        if (!checked) co_return checked;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    log::err("VOKARI_START phase=prefetch elapsed_ms=" + std::to_string(elapsed.count()));
    co_return Status{};
}

}  // namespace vokari::actions
