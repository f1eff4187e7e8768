#pragma once
// The RTC part of the fake product service: meeting creations (one run per create id, however
// often it is sent), the creation query and the stop of a run.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "vokari/peers/account_peer.hpp"

namespace vokari::peers::detail {

class RtcService {
public:
    // The answer to a request under "/v1/rtc/"; `bearer_ok` tells whether it carried the
    // current access token.
    ScriptedAnswer answer(const AccountRequest& request, bool bearer_ok);
    std::vector<RtcRunRecord> runs() const;

private:
    mutable std::mutex mutex_;
    std::vector<RtcRunRecord> runs_;
};

}  // namespace vokari::peers::detail
