#pragma once
// What the tasks and handles of one managed RTC meeting share. Fields are added as the parts
// that use them arrive; each says who writes it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "meeting/control_link.hpp"
#include "meeting/meeting_socket.hpp"
#include "meeting/meeting_stop.hpp"
#include "vokari/account/session.hpp"
#include "vokari/core/async_channel.hpp"
#include "vokari/core/poison_mutex.hpp"
#include "vokari/engine/client_lease.hpp"
#include "vokari/providers/provider.hpp"

namespace vokari::account::rtc {

// The meeting's first failure; later ones are ignored.
class FirstFailure {
public:
    // Stores `text` unless a failure is stored already; the stored one either way.
    std::string set_if_none(std::string text) {
        std::lock_guard lock(mutex_);
        if (!text_) text_ = std::move(text);
        return *text_;
    }
    std::optional<std::string> get() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    std::string get_or(std::string_view fallback) const { return get().value_or(std::string(fallback)); }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> text_;
};

// One 10 ms packet of a direction, admitted under the lease generation it was checked at.
struct InputEntry {
    providers::PcmPacket packet;
    engine::rtc::LeaseGuard permit;
    api::Direction direction = api::Direction::Speak;
};

// One direction of the meeting as its caller asked for it.
struct MeetingDirection {
    api::Direction direction = api::Direction::Speak;
    std::string target_language;
    std::optional<std::string> source_language;  // none: not given
    bool auto_zh_en = false;
    std::uint8_t option = 0;
};

struct MeetingShared {
    AccountClient account;
    AccountIdentity identity;
    std::vector<MeetingDirection> directions;
    // Bit (1 << direction) once that direction's start was asked for.
    std::atomic<std::uint8_t> requested{0};
    std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);  // by the stop
    FirstFailure failure;
    UnavailableFlags unavailable = std::make_shared<std::atomic<std::uint8_t>>(0);  // by the running meeting
    PoisonMutex<MeetingRunHold> run;  // filled by the preparation, taken out by the stop
    // The running meeting's input queue, installed by the media preparation.
    PoisonMutex<std::optional<async::Sender<InputEntry>>> input;
    std::atomic<std::uint8_t> input_waiting{0};  // by the first send that found the queue full

    MeetingShared(AccountClient client, AccountIdentity who) : account(std::move(client)), identity(std::move(who)) {}
};

// 20 packets (200 ms) per direction.
inline constexpr std::size_t kInputBlocksPerDirection = 20;

}  // namespace vokari::account::rtc
