#include "rtc_meeting/media_steps.hpp"

#include <algorithm>
#include <exception>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "vokari/core/log.hpp"

namespace vokari::account::rtc {
namespace {

namespace asio = boost::asio;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kCheckEvery = std::chrono::milliseconds(20);
constexpr auto kPollEvery = std::chrono::milliseconds(10);
constexpr std::size_t kEventsPerDrain = 16;
constexpr int kBlocksPerDrain = 20;
constexpr std::uint32_t kRate = 16000;
constexpr std::size_t kBlockSamples = 160;

Task<void> pause() {
    const auto until = SteadyClock::now() + kPollEvery;
    co_await pause_until(until);
}

std::uint32_t slot_of(const MediaSteps& steps, api::Direction direction) {
    return steps.slots[api::index(direction)];
}

// Discards what arrived on the direction's slot, at most 20 blocks; the failure when a receive
// failed and the run has no direction status.
Task<StepResult> drain_slot(const MediaSteps& steps, api::Direction direction) {
    for (int taken = 0; taken < kBlocksPerDrain && steps.available(direction); ++taken) {
        const std::uint32_t slot = slot_of(steps, direction);
        auto block = co_await rtc_desktop::receive(steps.owner, slot);
        if (!block) {
            if (steps.direction_status) break;
            co_return meeting_error(ErrorCode::RtcPreparationMedia);
        }
        if (!*block) break;
    }
    co_return StepResult{};
}

}  // namespace

Error service_failure(std::string_view code, ErrorCode otherwise) {
    api::Server::Error error{std::string(code)};
    return error.is_well_formed_code() ? service_refusal(error.code) : Error(otherwise);
}

Task<StepResult> guarded_step(Instant deadline, ErrorCode timeout_code, StepCheck check, Task<StepResult> step) {
    if (SteadyClock::now() >= deadline) co_return meeting_error(timeout_code);
    if (auto ok = check(); !ok) co_return ok;

    // The step runs on a strand of its own so that dropping it can be asked from here; it is
    // waited for even then, since it works on the caller's queues.
    auto strand = asio::make_strand(co_await asio::this_coro::executor);
    auto stop = std::make_shared<asio::cancellation_signal>();
    // Plain names, not a structured binding: the wind-down lambda below uses the receiver.
    auto done_channel = async::make_channel<StepResult>(1);
    auto& done_sender = done_channel.first;
    auto& done = done_channel.second;
    asio::co_spawn(strand, std::move(step),
                   asio::bind_cancellation_slot(stop->slot(), [sender = done_sender](std::exception_ptr failure,
                                                                                     StepResult result) {
                       if (failure) result = meeting_error(ErrorCode::RtcState);
                       (void)sender.try_send(std::move(result));
                   }));
    done_sender.reset();
    auto drop_step = [&]() -> Task<void> {
        asio::post(strand, [stop] { stop->emit(asio::cancellation_type::terminal); });
        (void)co_await done.receive();
    };

    for (;;) {
        const Instant next_look = std::min(SteadyClock::now() + kCheckEvery, deadline);
        auto [found, result] = co_await done.receive_until(next_look);
        if (SteadyClock::now() >= deadline) {
            if (found == async::Poll::Empty) co_await drop_step();
            co_return meeting_error(timeout_code);
        }
        if (found == async::Poll::Item) {
            if (!*result) co_return std::move(*result);
            co_return check();
        }
        if (found == async::Poll::Closed) co_return meeting_error(ErrorCode::RtcState);
        if (auto ok = check(); !ok) {
            co_await drop_step();
            co_return ok;
        }
    }
}

StepResult drain_meeting_events(async::Receiver<MeetingEvent>& events) {
    for (std::size_t taken = 0; taken < kEventsPerDrain; ++taken) {
        std::optional<MeetingEvent> item;
        const auto found = events.poll(item);
        if (found == async::Poll::Empty) return {};
        if (found == async::Poll::Closed) return meeting_error(ErrorCode::RtcControlClosed);
        if (!*item) return Err(std::move(*item).error());
        const auto& message = (*item)->value;
        if (std::holds_alternative<api::Server::Preparing>(message)) continue;
        if (std::holds_alternative<api::Server::Stopped>(message)) return meeting_error(ErrorCode::RtcPreparationStopped);
        if (const auto* failed = std::get_if<api::Server::Error>(&message)) return Err(service_failure(failed->code));
        return meeting_error(ErrorCode::RtcPreparationFailed);
    }
    return {};
}

Task<StepResult> wait_connected(async::Receiver<MeetingEvent>& events, const MediaSteps& steps) {
    for (;;) {
        if (auto drained = drain_meeting_events(events); !drained) co_return drained;
        if (steps.closed->load()) co_return meeting_error(ErrorCode::StartCancelled);
        bool all_connected = true;
        for (const auto direction : steps.directions) {
            if (!steps.available(direction)) continue;
            const std::uint32_t slot = slot_of(steps, direction);
            auto up = co_await rtc_desktop::status(steps.owner, slot);
            if (!up && !steps.direction_status) co_return meeting_error(ErrorCode::RtcJoinFailed);
            if (!up || !*up) all_connected = false;
        }
        if (all_connected) co_return StepResult{};
        co_await pause();
    }
}

Task<StepResult> prime(async::Receiver<MeetingEvent>& events, const MediaSteps& steps, api::Direction direction,
                       int cycle) {
    const std::int64_t stamp = kPrimingFirstStampMs + std::int64_t(cycle) * kBlockMs;
    for (;;) {
        if (auto drained = drain_meeting_events(events); !drained) co_return drained;
        if (!steps.available(direction)) co_return StepResult{};
        if (steps.closed->load()) co_return meeting_error(ErrorCode::StartCancelled);
        if (!steps.lease_current()) co_return meeting_error(ErrorCode::RtcPreparationRevoked);
        const std::uint32_t slot = slot_of(steps, direction);
        std::vector<std::int16_t> silence(kBlockSamples, 0);
        auto taken = co_await rtc_desktop::send_block(steps.owner, slot, std::move(silence), kRate, stamp);
        if (taken && *taken) co_return StepResult{};
        if (!taken && !steps.direction_status) {
            log_native_operation(ErrorCode::RtcPrime, taken.error());
            co_return meeting_error(ErrorCode::RtcPrime);
        }
        co_await pause();
    }
}

Task<StepResult> prime_directions(async::Receiver<MeetingEvent>& events, const MediaSteps& steps, Instant deadline,
                                  StepCheck check) {
    for (int cycle = 0; cycle < kPrimingCycles; ++cycle) {
        if (!steps.lease_current()) co_return meeting_error(ErrorCode::RtcPreparationRevoked);
        for (const auto direction : steps.directions) {
            if (!steps.available(direction)) continue;
            auto priming = prime(events, steps, direction, cycle);
            auto primed = co_await guarded_step(deadline, ErrorCode::RtcPrimeTimeout, check, std::move(priming));
            if (!primed) co_return primed;
            if (auto drained = co_await drain_slot(steps, direction); !drained) co_return drained;
        }
        co_await pause();
    }
    co_return StepResult{};
}

Task<StepResult> wait_first_media(async::Receiver<MeetingEvent>& events, std::vector<DirectionOutput>& outputs,
                                  const MediaSteps& steps) {
    for (;;) {
        const auto until = SteadyClock::now() + kPollEvery;
        auto [found, item] = co_await events.receive_until(until);
        if (found == async::Poll::Closed) co_return meeting_error(ErrorCode::RtcControlClosed);
        if (found == async::Poll::Empty) {
            if (auto left = co_await leave_unavailable_directions(outputs, steps); !left) co_return left;
            for (const auto direction : steps.directions) {
                if (!steps.available(direction)) continue;
                if (auto drained = co_await drain_slot(steps, direction); !drained) co_return drained;
            }
            continue;
        }
        if (!*item) co_return Err(std::move(*item).error());
        const auto& message = (*item)->value;
        if (std::holds_alternative<api::Server::Preparing>(message)) continue;
        if (std::holds_alternative<api::Server::Active>(message)) co_return StepResult{};
        if (std::holds_alternative<api::Server::Stopped>(message)) co_return meeting_error(ErrorCode::RtcPreparationStopped);
        if (const auto* failed = std::get_if<api::Server::Error>(&message))
            co_return Err(service_failure(failed->code));
        co_return meeting_error(ErrorCode::RtcPreparationFailed);
    }
}

void log_native_operation(ErrorCode operation, const Error& cause) {
    log::err("VOKARI_RTC_NATIVE_OPERATION unix_ms=" + std::to_string(unix_ms()) + " operation=" +
             std::string(error_code_name(operation)) + " cause=" + rtc_desktop::reply_text(cause));
}

Task<StepResult> leave_direction(std::vector<DirectionOutput>& outputs, const MediaSteps& steps, api::Direction direction) {
    const std::size_t number = api::index(direction);
    if (number > 1) co_return meeting_error(ErrorCode::RtcOutputScope);
    const auto bit = std::uint8_t(1u << number);
    const bool left_before = (steps.unavailable->fetch_or(bit) & bit) != 0;
    auto entry = std::find_if(outputs.begin(), outputs.end(),
                              [&](const DirectionOutput& o) { return o.direction == direction; });
    if (entry == outputs.end()) {
        if (left_before) co_return StepResult{};
        co_return meeting_error(ErrorCode::RtcOutputScope);
    }
    DirectionOutput leaving = std::move(*entry);
    outputs.erase(entry);
    leaving.playback.reset();
    leaving.output.reset();

    std::vector<rtc_desktop::SharedSlot> slots;
    {
        auto held = steps.run->lock();
        if (held.poisoned()) co_return meeting_error(ErrorCode::RtcState);
        for (const auto& slot : held->slots)
            if (slot && slot->slot() == steps.slots[number]) slots.push_back(slot);
    }
    for (const auto& slot : slots) co_await rtc_desktop::leave(slot);
    asio::co_spawn(co_await asio::this_coro::executor,
                   notify_direction_unavailable(std::move(leaving.events), leaving.direction), asio::detached);
    co_return StepResult{};
}

Task<StepResult> leave_unavailable_directions(std::vector<DirectionOutput>& outputs, const MediaSteps& steps) {
    for (const api::Direction direction : api::kBothDirections) {
        if ((steps.unavailable->load() & (1u << api::index(direction))) == 0) continue;
        if (auto left = co_await leave_direction(outputs, steps, direction); !left) co_return left;
    }
    if (outputs.empty()) co_return meeting_error(ErrorCode::RtcAllDirectionsUnavailable);
    co_return StepResult{};
}

}  // namespace vokari::account::rtc
