#include "rtc_meeting/input_queue.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "vokari/core/log.hpp"

namespace vokari::account::rtc {
namespace {

namespace asio = boost::asio;
using SteadyClock = std::chrono::steady_clock;

constexpr std::uint32_t kInputRate = 16000;
constexpr std::size_t kInputBytes = 320;
constexpr auto kSendLimit = std::chrono::seconds(2);
constexpr auto kRecheckPeriod = std::chrono::milliseconds(20);

Unexpected<Error> closed(const MeetingShared& meeting) { return Err(meeting.failure.get_or(ErrorCode::RtcInputClosed)); }

long long waited_ms(Instant since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - since).count();
}

// Wakes a waiting send so that it re-checks the meeting; cancelled when the send ends.
Task<void> recheck_ticks(async::WakerPtr waker) {
    for (;;) {
        const Instant next_check = SteadyClock::now() + kRecheckPeriod;
        co_await pause_until(next_check);
        waker->notify();
    }
}

}  // namespace

Result<InputAdmission, Error> check_ready(MeetingShared& meeting, api::Direction direction,
                                                 const providers::PcmPacket& packet) {
    if (marked_unavailable(meeting, direction)) return meeting_error(unavailable_code(direction));
    if (meeting.closed->load()) return closed(meeting);
    const std::size_t bytes = packet.data ? packet.data->size() : 0;
    if (packet.sample_rate != kInputRate || packet.channels != 1 || bytes != kInputBytes) {
        log::err("VOKARI_RTC_INPUT_FORMAT rate=" + std::to_string(packet.sample_rate) +
                 " channels=" + std::to_string(packet.channels) + " bytes=" + std::to_string(bytes));
        return meeting_error(ErrorCode::RtcInputFormat);
    }
    auto run = meeting.run.lock();
    if (run.poisoned()) return meeting_error(ErrorCode::RtcState);
    if (!run->control) return meeting_error(ErrorCode::RtcNotReady);
    engine::rtc::SharedValidity validity;
    {
        auto lease = run->control->lock();
        if (lease.poisoned()) return meeting_error(ErrorCode::RtcNotReady);
        validity = lease->validity();
    }
    auto permit = engine::rtc::acquire(validity, SteadyClock::now());
    if (!permit) return meeting_error(ErrorCode::RtcInputRevoked);
    auto input = meeting.input.lock();
    if (input.poisoned()) return meeting_error(ErrorCode::RtcState);
    if (!*input) return meeting_error(ErrorCode::RtcNotReady);
    return InputAdmission{**input, std::move(*permit)};
}

InputStatus recheck(MeetingShared& meeting, const InputEntry& entry) {
    if (meeting.closed->load()) return closed(meeting);
    if (marked_unavailable(meeting, entry.direction)) return meeting_error(unavailable_code(entry.direction));
    auto current = ensure_identity_current(meeting.account, meeting.identity);
    if (!current) return passed_error(account::failure_in_words(current.error()));
    if (!entry.permit.is_current(SteadyClock::now())) return meeting_error(ErrorCode::RtcInputRevoked);
    return {};
}

InputStatus try_send_input(MeetingShared& meeting, api::Direction direction, providers::PcmPacket packet) {
    auto admitted = check_ready(meeting, direction, packet);
    if (!admitted) return Err(std::move(admitted).error());
    InputEntry entry{std::move(packet), std::move(admitted->permit), direction};
    switch (admitted->queue.try_send(entry)) {
        case async::TrySend::Sent: return {};
        case async::TrySend::Full: return Err(meeting.failure.set_if_none(Error(ErrorCode::RtcInputBackpressure)));
        case async::TrySend::Closed: break;
    }
    return closed(meeting);
}

Task<InputStatus> send_input(std::shared_ptr<MeetingShared> meeting, api::Direction direction, providers::PcmPacket packet) {
    using namespace asio::experimental::awaitable_operators;
    auto admitted = check_ready(*meeting, direction, packet);
    if (!admitted) co_return Err(std::move(admitted).error());
    InputEntry entry{std::move(packet), admitted->permit, direction};
    // What the re-checks look at; the entry itself goes into the queue.
    const InputEntry probe{{}, admitted->permit, direction};
    if (auto checked = recheck(*meeting, probe); !checked) co_return checked;
    switch (admitted->queue.try_send(entry)) {
        case async::TrySend::Sent: co_return InputStatus{};
        case async::TrySend::Closed: co_return closed(*meeting);
        case async::TrySend::Full: break;
    }
    const bool reports_waiting = meeting->input_waiting.exchange(1) == 0;
    const Instant since = SteadyClock::now();
    const Instant deadline = since + kSendLimit;
    if (reports_waiting)
        log::err("VOKARI_RTC_INPUT_QUEUE state=waiting unix_ms=" + std::to_string(unix_ms()) +
                 " capacity_blocks=" + std::to_string(kInputBlocksPerDirection * meeting->directions.size()));
    std::optional<Error> refused;
    bool timed_out = false;
    // Asked before every try to take a slot, so a packet is queued only right after a re-check.
    std::function<bool()> abandon = [&]() {
        if (SteadyClock::now() >= deadline) {
            timed_out = true;
            return true;
        }
        auto checked = recheck(*meeting, probe);
        if (!checked) refused = checked.error();
        return !checked;
    };
    auto waker = async::Waker::make(co_await asio::this_coro::executor);
    auto sent = co_await (admitted->queue.send(std::move(entry), waker, std::move(abandon)) || recheck_ticks(waker));
    if (sent.index() == 0 && std::get<0>(sent)) {
        if (reports_waiting)
            log::err("VOKARI_RTC_INPUT_QUEUE state=resumed unix_ms=" + std::to_string(unix_ms()) +
                     " waited_ms=" + std::to_string(waited_ms(since)));
        co_return InputStatus{};
    }
    if (refused) co_return Err(std::move(*refused));
    if (timed_out) {
        auto stored = meeting->failure.set_if_none(Error(ErrorCode::RtcInputBackpressure));
        log::err("VOKARI_RTC_INPUT_QUEUE state=timeout unix_ms=" + std::to_string(unix_ms()) +
                 " waited_ms=" + std::to_string(waited_ms(since)));
        co_return Err(std::move(stored));
    }
    co_return closed(*meeting);
}

}  // namespace vokari::account::rtc
