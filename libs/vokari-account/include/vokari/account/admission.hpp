#pragma once
// Start admission: whether the signed-in account may start a session, and the one shared start
// admission per account, scope and provider that node choice and the managed route work on.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vokari/account/node_selection.hpp"
#include "vokari/account/start_check.hpp"
#include "vokari/api/session_mode.hpp"

namespace vokari::account {

// What the account says of a start: allowed, or why not.
enum class Admission : std::uint8_t {
    UpdateRequired = 0,
    SignIn = 1,
    PriceUnavailable = 2,
    InsufficientBalance = 3,
    OwnKeyRequired = 5,
    Allowed = 255,
};

// `provider`: 0 Doubao, 1 Gemini, 2 OpenAI, 3 Qwen. A personal-key start of any provider needs
// only its key; a managed start needs a price and the reserve of its window.
Admission admission_decision(const Profile* profile, bool personal, bool key_present, api::ProviderKind provider);
// The refusal's text; none for an allowed start.
std::optional<std::string> admission_text(Admission admission);
std::optional<std::string> client_upgrade_error(const Profile& profile);

// A holder's share of a start admission; released once, by release() or destruction.
class AdmissionHold {
public:
    AdmissionHold() = default;
    explicit AdmissionHold(std::shared_ptr<NodeSelectionRequest> admission) : admission_(std::move(admission)) {}
    AdmissionHold(AdmissionHold&& o) noexcept
        : admission_(std::move(o.admission_)), released_(o.released_.exchange(true)) {}
    AdmissionHold& operator=(AdmissionHold&&) = delete;
    ~AdmissionHold() { release(); }

    const std::shared_ptr<NodeSelectionRequest>& admission() const { return admission_; }
    bool released() const { return released_.load(); }
    void release() {
        if (!released_.exchange(true) && admission_) admission_->holders.fetch_sub(1);
    }

private:
    std::shared_ptr<NodeSelectionRequest> admission_;
    std::atomic<bool> released_{false};
};

// The record still held by somebody for this account, provider and scope (and RTC need), or a
// new one; the caller holds it.
Result<AdmissionHold> acquire_start_admission(const AccountClient& client, api::ProviderKind provider,
                                                  api::SessionMode scope, api::NodePreference node_preference,
                                                  bool rtc_capable);
// Raises the holders of a record that somebody still holds; a released record stays released.
bool join_admission(NodeSelectionRequest& admission);

// The admission step of a bound start: identity, a fresh (or the start's prefetched) profile,
// identity again, the stop flag, the decision; then the one "VOKARI_START phase=account" line.
// `start_instant` is when the gated start began.
Task<Status> admit_start(const AccountClient& client, AccountIdentity identity, bool personal,
                             api::ProviderKind provider, bool key_present, std::shared_ptr<StartPrefetch> prefetch,
                             std::shared_ptr<std::atomic<bool>> closed, std::chrono::steady_clock::time_point start_instant);

}  // namespace vokari::account
