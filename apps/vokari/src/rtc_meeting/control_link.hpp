#pragma once
// A run's control link (its client lease behind a lock) and the access-token cell the running
// meeting refreshes, as the control channel, its recovery and the stop share them.
#include <memory>
#include <string>

#include "vokari/core/poison_mutex.hpp"
#include "vokari/engine/client_lease.hpp"

namespace vokari::account::rtc {

using ControlLink = std::shared_ptr<PoisonMutex<engine::rtc::ClientLease>>;
using TokenCell = std::shared_ptr<PoisonMutex<std::string>>;

}  // namespace vokari::account::rtc
