#include "rtc_meeting/running_meeting.hpp"

#include <algorithm>
#include <random>

#include "rtc_meeting/rtc_meeting.hpp"
#include "vokari/core/log.hpp"

namespace vokari::account::rtc {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr auto kTick = std::chrono::milliseconds(5);
constexpr auto kTokenEvery = std::chrono::seconds(1);
constexpr int kBlocksPerTick = 20;
constexpr std::uint64_t kFramesPerPacket = 160;
constexpr std::size_t kLargestToken = 16384;
constexpr auto kEngineNoticeLimit = std::chrono::seconds(2);
constexpr std::size_t kLargestChannelToken = 4096;
constexpr std::uint64_t kLongestRenewalStep = 300;  // seconds a renewal may move the expiry on
constexpr std::uint32_t kLargestServerBufferMs = 60000;

using Outcome = Result<void, Error>;

class Loop {
public:
    explicit Loop(RunningMeeting& in)
        : in_(in),
          steps_{in.owner, directions_of(*in.meeting), in.meeting->closed, in.meeting->unavailable, &in.meeting->run,
                 in.slots, false, [] { return true; }} {}

    // After the user's stop, whatever the stop itself closes (the control channel, the input, the
    // bridge's slots) ends the run as stopped, not as a failure or a lost direction.
    Task<Outcome> run() {
        auto outcome = co_await run_until_end();
        if (!outcome && stopping()) co_return Outcome{};
        co_return outcome;
    }

private:
    bool stopping() const { return in_.meeting->closed->load(); }

    Task<Outcome> run_until_end() {
        const Instant start = SteadyClock::now();
        Instant next_tick = start;
        auto waker = async::Waker::make(co_await boost::asio::this_coro::executor);
        waker_ = waker;
        in_.input.set_waker(waker);
        in_.meeting_events.set_waker(waker);
        std::minstd_rand pick(std::random_device{}());
        for (;;) {
            const int first = int(pick() % 3);
            bool handled = false;
            for (int k = 0; k < 3 && !handled; ++k) {
                switch ((first + k) % 3) {
                case 0:
                    if (SteadyClock::now() < next_tick) break;
                    handled = true;
                    if (auto end = co_await tick()) co_return std::move(*end);
                    next_tick = start + kTick * ((SteadyClock::now() - start) / kTick + 1);
                    break;
                case 1: {
                    std::optional<InputEntry> entry;
                    const auto found = in_.input.poll(entry);
                    if (found == async::Poll::Empty) break;
                    handled = true;
                    if (found == async::Poll::Closed) co_return Outcome{};
                    if (auto end = co_await send_entry(std::move(*entry))) co_return std::move(*end);
                    break;
                }
                default: {
                    std::optional<MeetingEvent> event;
                    const auto found = in_.meeting_events.poll(event);
                    if (found == async::Poll::Empty) break;
                    handled = true;
                    if (found == async::Poll::Closed) co_return meeting_error(ErrorCode::RtcControlClosed);
                    if (!*event) co_return Outcome(Err(std::move(*event).error()));
                    if (auto end = co_await handle_message(std::move(**event))) co_return std::move(*end);
                    break;
                }
                }
            }
            if (!handled) (void)co_await waker->wait_until(next_tick);
        }
    }

    static std::vector<api::Direction> directions_of(const MeetingShared& meeting) {
        std::vector<api::Direction> out;
        for (const auto& d : meeting.directions) out.push_back(d.direction);
        return out;
    }

    // Some outcome ends the task; none goes on.
    using Step = std::optional<Outcome>;

    Step hand_token_over() {
        auto token = valid_access_token(in_.meeting->account);
        if (!token) return std::nullopt;
        {
            auto held = in_.meeting->run.lock();
            if (!held.poisoned()) {
                if (held->control && in_.control_token && !replace_token(in_.control_token, *token))
                    return meeting_error(ErrorCode::RtcControlCredential);
                held->access_token = *token;
            }
        }
        auto cell = in_.bearer_token->lock();
        if (cell.poisoned()) return meeting_error(ErrorCode::RtcState);
        *cell = *token;
        return std::nullopt;
    }

    Task<Step> tick() {
        auto& meeting = *in_.meeting;
        if (meeting.closed->load()) co_return Outcome{};
        if (auto current = ensure_identity_current(meeting.account, meeting.identity); !current)
            co_return passed_error(account::failure_in_words(current.error()));
        auto now = SteadyClock::now();
        if (now >= next_token_push_) {
            next_token_push_ = now + kTokenEvery;
            if (auto end = hand_token_over()) co_return end;
        }
        if (now >= in_.session_deadline) co_return meeting_error(ErrorCode::RtcSessionLimit);
        auto permit = engine::rtc::acquire(in_.lease, now);
        auto playback_permit = audio::ticket_at(in_.playback_lease, now);
        if (!permit || !playback_permit) co_return meeting_error(ErrorCode::RtcLeaseExpired);
        if (auto left = co_await leave_unavailable_directions(in_.outputs, steps_); !left) co_return Outcome(Err(std::move(left).error()));

        std::vector<api::Direction> failed;
        for (auto& output : in_.outputs) {
            if (!output.playback->is_current()) co_return meeting_error(ErrorCode::RtcOutputDeviceChanged);
            const auto direction = unsigned(api::index(output.direction));
            bool receive_failed = false;
            for (int taken = 0; taken < kBlocksPerTick; ++taken) {
                auto block = co_await rtc_desktop::receive(in_.owner, in_.slots[direction]);
                if (!block) {
                    if (stopping()) co_return Outcome{};
                    log_native_operation(ErrorCode::RtcReceive, block.error());
                    receive_failed = true;
                    break;
                }
                if (!*block) break;
                if (auto pushed = output.output->push_block(**block, *playback_permit); !pushed)
                    co_return owner_error(pushed.error());
            }
            if (receive_failed) {
                failed.push_back(output.direction);
                continue;
            }
            if (auto flushed = output.output->flush_pending(); !flushed) co_return owner_error(flushed.error());
        }
        for (const auto direction : failed)
            if (auto left = co_await leave_direction(in_.outputs, steps_, direction); !left) co_return Outcome(Err(std::move(left).error()));
        if (in_.outputs.empty()) co_return meeting_error(ErrorCode::RtcAllDirectionsUnavailable);
        co_return std::nullopt;
    }

    DirectionOutput* output_of(api::Direction direction) {
        auto found = std::find_if(in_.outputs.begin(), in_.outputs.end(),
                                  [&](const DirectionOutput& o) { return o.direction == direction; });
        return found == in_.outputs.end() ? nullptr : &*found;
    }

    // A direction left after the service or the bridge gave it up; the run goes on with the other.
    Task<Step> leave(api::Direction direction) {
        if (auto left = co_await leave_direction(in_.outputs, steps_, direction); !left) co_return Outcome(Err(std::move(left).error()));
        if (in_.outputs.empty()) co_return meeting_error(ErrorCode::RtcAllDirectionsUnavailable);
        co_return std::nullopt;
    }

    // A control event of an output in scope: a caption goes to the engine, waiting for room.
    Task<Step> deliver(DirectionOutput& output, const api::OutputControl& control) {
        auto taken = output.output->take_if_same_scope(control);
        if (!taken) co_return owner_error(taken.error());
        if (!*taken) co_return std::nullopt;
        const auto& caption = **taken;
        providers::ProviderEvent::Transcript text{caption.text, caption.side == api::CaptionSide::Translation,
                                                  caption.phase == api::CaptionPhase::Final      ? providers::TranscriptStage::Final
                                                  : caption.phase == api::CaptionPhase::Snapshot ? providers::TranscriptStage::Partial
                                                                                                 : providers::TranscriptStage::Delta};
        providers::ProviderEvent event{std::move(text)};
        // A full engine queue holds the caption back, never the user's stop (which wakes nothing
        // here, so the wait looks at it every tick).
        for (;;) {
            if (stopping()) co_return Outcome{};
            const auto sent = output.events.try_send(event);
            if (sent == async::TrySend::Sent) break;
            if (sent == async::TrySend::Closed) co_return meeting_error(ErrorCode::RtcEventClosed);
            const Instant recheck = SteadyClock::now() + kTick;
            (void)co_await waker_->wait_until(recheck);
        }
        co_return std::nullopt;
    }

    Task<Step> output_page(const api::OutputEventPage& page) {
        if (!in_.recovery_enabled) co_return meeting_error(ErrorCode::RtcEventGap);
        if (page.identity != in_.run_identity || !page.validate()) co_return meeting_error(ErrorCode::RtcEventGap);
        const std::uint64_t cursor = in_.output_cursor->load();
        if (page.through <= cursor) co_return std::nullopt;
        if (page.after_sequence != cursor) co_return meeting_error(ErrorCode::RtcEventGap);
        if (page.snapshot_required) {
            log::err("VOKARI_RTC_QUALITY caption_gap_after=" + std::to_string(cursor) +
                     " through=" + std::to_string(page.through));
            in_.output_cursor->store(page.through);
            co_return std::nullopt;
        }
        for (const auto& event : page.events) {
            if (!steps_.available(event.direction)) continue;
            auto* output = output_of(event.direction);
            if (!output) co_return meeting_error(ErrorCode::RtcOutputScope);
            if (auto end = co_await deliver(*output, event.control)) co_return end;
        }
        in_.output_cursor->store(page.through);
        co_return std::nullopt;
    }

    Task<Step> renew_token(const api::Server::RenewToken& renewal) {
        auto& meeting = *in_.meeting;
        if (auto current = ensure_identity_current(meeting.account, meeting.identity); !current)
            co_return passed_error(account::failure_in_words(current.error()));
        if (meeting.closed->load()) co_return Outcome{};
        if (!steps_.available(renewal.direction)) co_return std::nullopt;
        if (!output_of(renewal.direction)) co_return meeting_error(ErrorCode::RtcRenewScope);
        if (renewal.token.empty() || renewal.token.size() > kLargestChannelToken) co_return meeting_error(ErrorCode::RtcRenewScope);
        const auto direction = api::index(renewal.direction);
        const std::uint64_t last = in_.last_expiry[direction];
        if (renewal.expires_at_unix <= last || renewal.expires_at_unix > last + kLongestRenewalStep)
            co_return meeting_error(ErrorCode::RtcRenewScope);
        auto permit = engine::rtc::acquire(in_.lease, SteadyClock::now());
        if (!permit) co_return meeting_error(ErrorCode::RtcRenewRevoked);
        rtc_desktop::LeasePermit still_valid = [permit = *permit] { return permit.is_current(SteadyClock::now()); };
        std::string token = renewal.token;
        auto renewed = co_await rtc_desktop::renew(in_.owner, in_.slots[direction], std::move(token), std::move(still_valid));
        if (!renewed) co_return co_await leave(renewal.direction);
        in_.last_expiry[direction] = renewal.expires_at_unix;
        log::err("VOKARI_RTC_RENEW direction=" + std::to_string(direction) + " accepted=true");
        co_return std::nullopt;
    }

    // What the service says while the meeting runs.
    Task<Step> handle_message(api::Server message) {
        using S = api::Server;
        if (const auto* buffer = std::get_if<S::OutputBuffer>(&message.value)) {
            if (buffer->buffered_ms > kLargestServerBufferMs) co_return meeting_error(ErrorCode::RtcBufferScope);
            if (auto* output = output_of(buffer->direction)) output->playback->set_server_buffer_ms(buffer->buffered_ms);
            co_return std::nullopt;
        }
        if (const auto* page = std::get_if<S::OutputPage>(&message.value)) co_return co_await output_page(page->page);
        if (const auto* renewal = std::get_if<S::RenewToken>(&message.value)) co_return co_await renew_token(*renewal);
        if (const auto* control = std::get_if<S::Control>(&message.value)) {
            if (!steps_.available(control->direction)) co_return std::nullopt;
            auto* output = output_of(control->direction);
            if (!output) co_return meeting_error(ErrorCode::RtcOutputScope);
            co_return co_await deliver(*output, control->event);
        }
        if (const auto* span = std::get_if<S::Span>(&message.value)) {
            const auto direction = span->span.delivery.direction;
            if (!steps_.available(direction)) co_return std::nullopt;
            auto* output = output_of(direction);
            if (!output) co_return meeting_error(ErrorCode::RtcOutputScope);
            if (auto in_scope = output->output->check_scope(span->span); !in_scope) co_return owner_error(in_scope.error());
            co_return std::nullopt;
        }
        if (std::holds_alternative<S::Stopped>(message.value)) co_return meeting_error(ErrorCode::RtcServerStopped);
        if (const auto* failed = std::get_if<S::Error>(&message.value)) {
            const ErrorCode code = find_error_code(failed->code).value_or(ErrorCode::None);
            if (code == ErrorCode::RtcSpeakUnavailable) co_return co_await leave(api::Direction::Speak);
            if (code == ErrorCode::RtcListenUnavailable) co_return co_await leave(api::Direction::Listen);
            co_return Outcome(Err(service_failure(failed->code, ErrorCode::RtcControlState)));
        }
        co_return meeting_error(ErrorCode::RtcControlState);
    }

    Task<Step> send_entry(InputEntry entry) {
        const auto direction = unsigned(api::index(entry.direction));
        if (!steps_.available(entry.direction)) co_return std::nullopt;
        if (!entry.permit.is_current(SteadyClock::now())) co_return meeting_error(ErrorCode::RtcInputRevoked);
        const bool has_output = std::any_of(in_.outputs.begin(), in_.outputs.end(),
                                            [&](const DirectionOutput& o) { return o.direction == entry.direction; });
        if (!has_output || direction > 1) co_return meeting_error(ErrorCode::RtcInputScope);

        const auto& bytes = entry.packet.data ? *entry.packet.data : std::vector<std::uint8_t>{};
        std::vector<std::int16_t> samples(bytes.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::int16_t(std::uint16_t(bytes[2 * i]) | std::uint16_t(bytes[2 * i + 1]) << 8);
        rtc_desktop::LeasePermit still_valid = [permit = entry.permit] { return permit.is_current(SteadyClock::now()); };
        auto taken = co_await rtc_desktop::send(in_.owner, in_.slots[direction], std::move(samples), 16000,
                                                stamps_[direction], std::move(still_valid));
        if (!taken) {
            if (stopping()) co_return Outcome{};
            log_native_operation(ErrorCode::RtcSend, taken.error());
            if (auto left = co_await leave_direction(in_.outputs, steps_, entry.direction); !left) co_return Outcome(Err(std::move(left).error()));
            if (in_.outputs.empty()) co_return meeting_error(ErrorCode::RtcAllDirectionsUnavailable);
            co_return std::nullopt;
        }
        if (*taken) {
            if (recovering_[direction]) {
                log::err("VOKARI_RTC_NETWORK direction=" + std::to_string(direction) +
                         " state=recovered unsubmitted_frames=" + std::to_string(unsubmitted_[direction]));
                if (in_.start_attempt) record_connection_event(*in_.start_attempt, true, entry.direction);
                recovering_[direction] = false;
            }
        } else {
            unsubmitted_[direction] += kFramesPerPacket;
            if (!recovering_[direction]) {
                log::err("VOKARI_RTC_NETWORK direction=" + std::to_string(direction) + " state=recovering");
                if (in_.start_attempt) record_connection_event(*in_.start_attempt, false, entry.direction);
                recovering_[direction] = true;
            }
        }
        stamps_[direction] += kBlockMs;
        co_return std::nullopt;
    }

    RunningMeeting& in_;
    MediaSteps steps_;
    std::array<std::int64_t, 2> stamps_{kFirstRunningStampMs, kFirstRunningStampMs};
    std::array<std::uint64_t, 2> unsubmitted_{0, 0};
    std::array<bool, 2> recovering_{false, false};
    Instant next_token_push_ = SteadyClock::now();
    async::WakerPtr waker_;
};

}  // namespace

Result<void> replace_token(const TokenCell& cell, const std::string& token) {
    if (token.empty() || token.size() > kLargestToken || token.find_first_of("\r\n") != std::string::npos)
        return Err(ErrorCode::ControlCredential);
    auto held = cell->lock();
    if (held.poisoned()) return Err(ErrorCode::ControlState);
    *held = token;
    return {};
}

Task<void> run_meeting(RunningMeeting in) {
    Loop loop(in);
    const Outcome outcome = co_await loop.run();
    if (!outcome) {
        in.meeting->failure.set_if_none(outcome.error());
        log::err("VOKARI_RTC_FAILURE unix_ms=" + std::to_string(unix_ms()) + " cause=" + meeting_text(outcome.error()));
    }
    if (in.stop) in.stop();
    for (auto& output : in.outputs) {
        const auto direction = api::index(output.direction);
        const auto status = output.output->playback_status();
        log::err("VOKARI_RTC_SUMMARY target=" + in.targets[direction] + " direction=" + std::to_string(direction) +
                 " decoded_frames=" + std::to_string(status.decoded_frames) + " nonzero_frames=" +
                 std::to_string(status.nonzero_frames) + " callback_handed_frames=" +
                 std::to_string(status.rendered_frames) +
                 " monitor_handed_frames=" + std::to_string(output.output->monitor_handed_frames()) +
                 " monitor_nonzero_handed_frames=" + std::to_string(output.output->monitor_nonzero_handed_frames()));
        if (!outcome) {
            providers::ProviderEvent failed{providers::error_event(error_text(outcome.error()))};
            (void)co_await output.events.send_for(std::move(failed), kEngineNoticeLimit);
        }
    }
    // The outputs' buffers play nothing more once the run is over.
    if (in.playback_lease) in.playback_lease->revoke();
}

}  // namespace vokari::account::rtc
