#pragma once
// What a start click fetches ahead on its worker: the account's confirmation that it may start.
// The engine chooses the service node itself under the start's admission.
#include <functional>

#include "vokari/core/result.hpp"
#include "vokari/engine/async.hpp"

namespace vokari::actions {

// The account calls of the prefetch.
struct PrefetchAccount {
    // The profile fetch of a start.
    std::function<engine::Task<Status>()> check_account;
};

// Fails with the account check's failure only. Logs "VOKARI_START phase=prefetch elapsed_ms="
// once it succeeded.
engine::Task<Status> start_prefetch(PrefetchAccount account);

}  // namespace vokari::actions
