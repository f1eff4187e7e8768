#pragma once
// The RTC part of the fake product service: meeting creations (one run per create id, however
// often it is sent), the creation query and the stop of a run.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vokari/peers/account_peer.hpp"

namespace vokari::peers::detail {

// A node that refuses every creation, as one that drains does (status 0: creations are answered).
struct RtcServicePolicy {
    unsigned refusal_status = 0;
    std::string refusal_code;
};

class RtcService {
public:
    explicit RtcService(std::string app_id = "app-test", RtcServicePolicy policy = {})
        : app_id_(std::move(app_id)), policy_(std::move(policy)) {}
    // The answer to a request under "/v1/rtc/"; `bearer_ok` tells whether it carried the
    // current access token.
    ScriptedAnswer answer(const AccountRequest& request, bool bearer_ok);
    std::vector<RtcRunRecord> runs() const;
    std::optional<RtcRunRecord> run(const std::string& run_id) const;
    // Marks the run stopped as a stop on its control channel does; false for an unknown run.
    bool stop(const std::string& run_id, const std::string& stop_id);

private:
    RtcRunRecord* find_locked(const std::string& run_id);

    const std::string app_id_;
    const RtcServicePolicy policy_;
    mutable std::mutex mutex_;
    std::vector<RtcRunRecord> runs_;
};

}  // namespace vokari::peers::detail
