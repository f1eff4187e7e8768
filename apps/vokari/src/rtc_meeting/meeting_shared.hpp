#pragma once
// What the tasks and handles of one managed RTC meeting share. Fields are added as the parts
// that use them arrive; each says who writes it.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "rtc_meeting/control_link.hpp"
#include "rtc_meeting/meeting_error.hpp"
#include "rtc_meeting/meeting_socket.hpp"
#include "rtc_meeting/meeting_stop.hpp"
#include "rtc_meeting/rtc_voice.hpp"
#include "vokari/account/admission.hpp"
#include "vokari/account/async_lock.hpp"
#include "vokari/account/client_events.hpp"
#include "vokari/account/session.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/core/async_channel.hpp"
#include "vokari/core/poison_mutex.hpp"
#include "vokari/engine/client_lease.hpp"
#include "vokari/providers/provider.hpp"

namespace vokari::account::rtc {

// The meeting's first failure; later ones are ignored.
class FirstFailure {
public:
    // Stores `failure` unless a failure is stored already; the stored one either way.
    Error set_if_none(Error failure) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::move(failure);
        return *failure_;
    }
    std::optional<Error> get() const {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    Error get_or(ErrorCode fallback) const { return get().value_or(Error(fallback)); }

private:
    mutable std::mutex mutex_;
    std::optional<Error> failure_;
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
    // The output queue the direction's translated audio plays into; compared by identity.
    std::shared_ptr<audio::PlaybackQueue> link;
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

    // Set once by the shared start logic, then only read.
    std::string meeting_key;  // this meeting's lease and stop id
    api::ProviderKind provider = api::ProviderKind::Doubao;
    RtcVoice voice;
    std::optional<rtc_desktop::RtcOwner> owner;
    std::shared_ptr<AdmissionHold> admission;  // released once, by the stop's callers
    bool venue = false;                        // venue meetings join free slots
    std::optional<std::string> venue_session_id;
    std::optional<ClientEvents> start_attempt;
    std::shared_ptr<audio::SpeakMonitor> monitor;  // compared by identity on reuse
    std::optional<std::string> installation_app_id;
    HttpClientOptions query_client;
#ifdef VOKARI_TEST_SEAMS
    std::optional<Url> node;  // instead of the node choice
#endif

    // The engine's event channel of each started direction, by direction.
    PoisonMutex<std::array<std::optional<providers::EventSender>, 2>> outputs;
    // The preparation's one result: the lock lets exactly one start compute it.
    std::shared_ptr<AsyncMutex> preparation_lock = AsyncMutex::make();
    std::mutex preparation_mutex;
    std::optional<Result<void, Error>> preparation;
    // The runtime the meeting's detached stop tasks run on, from its first direction start.
    std::mutex executor_mutex;
    std::optional<boost::asio::any_io_executor> executor;

    MeetingShared(AccountClient client, AccountIdentity who) : account(std::move(client)), identity(std::move(who)) {}
};

// What a packet or start of a direction the meeting gave up is refused with.
inline ErrorCode unavailable_code(api::Direction direction) {
    return direction == api::Direction::Listen ? ErrorCode::RtcListenUnavailable : ErrorCode::RtcSpeakUnavailable;
}

inline bool marked_unavailable(const MeetingShared& meeting, api::Direction direction) {
    return (meeting.unavailable->load() & (1u << api::index(direction))) != 0;
}

// 20 packets (200 ms) per direction.
inline constexpr std::size_t kInputBlocksPerDirection = 20;

}  // namespace vokari::account::rtc
