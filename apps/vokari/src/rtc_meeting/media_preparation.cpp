#include "rtc_meeting/media_preparation.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "rtc_meeting/meeting_socket_opening.hpp"
#include "rtc_meeting/running_meeting.hpp"

namespace vokari::account::rtc {
namespace {

namespace asio = boost::asio;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kReadinessBudget = std::chrono::seconds(60);

class RunLeaseSource final : public audio::LeaseSource {
public:
    explicit RunLeaseSource(engine::rtc::SharedValidity validity) : validity_(std::move(validity)) {}
    std::optional<std::uint64_t> current_generation(audio::MonoClock::time_point now) const noexcept override {
        if (!validity_) return std::nullopt;
        const auto seen = engine::rtc::snapshot(*validity_, now);
        if (!seen.record) return std::nullopt;
        return seen.gen;
    }

private:
    engine::rtc::SharedValidity validity_;
};

// One output per meeting direction, in the meeting's order, each on the caller's queue.
Result<std::vector<DirectionOutput>, Error> make_outputs(MeetingShared& meeting, const api::Identity& run,
                                                                const audio::ClientLease& lease) {
    std::vector<DirectionOutput> outputs;
    for (const auto& direction : meeting.directions) {
        auto playback = rtc_desktop::RtcOutput::create_playback(lease);
        if (!playback) return owner_error(playback.error());
        if (!direction.link) return meeting_error(ErrorCode::RtcOutputUnavailable);
        auto attached = rtc_desktop::RtcOutput::attach_renderer(*playback, direction.link);
        if (!attached) return output_attach_error(attached.error(), direction.direction);
        DirectionOutput out;
        out.output = std::make_unique<rtc_desktop::RtcOutput>(run.run.run_id, run.run.generation, *playback,
                                                              direction.direction);
        out.playback = std::move(*attached);
        out.direction = direction.direction;
        if (direction.direction == api::Direction::Speak && meeting.monitor) {
            if (auto monitored = out.output->attach_monitor(meeting.monitor, lease); !monitored)
                return owner_error(monitored.error());
        }
        {
            auto senders = meeting.outputs.lock();
            if (senders.poisoned()) return meeting_error(ErrorCode::RtcState);
            const auto& sender = (*senders)[api::index(direction.direction)];
            if (!sender) return meeting_error(ErrorCode::RtcDirectionNotReady);
            out.events = *sender;
        }
        outputs.push_back(std::move(out));
    }
    return outputs;
}

// Joins the bridge slot of every channel whose direction is still available, each recorded in
// the meeting's run so that a stop leaves it.
Task<Result<SlotTable, Error>> join_channels(MeetingShared& meeting, const Created& created) {
    SlotTable slots{0, 1};
    for (const auto& channel : created.channels) {
        const auto bit = 1u << api::index(channel.direction);
        if ((meeting.unavailable->load() & bit) != 0) continue;
        rtc_desktop::Reply<rtc_desktop::SharedSlot> joined = Err(Error());  // set by either join below
        std::string name = channel.name;
        std::string token = channel.token;
        if (meeting.venue) {
            joined = co_await rtc_desktop::join_free_slot(*meeting.owner, std::move(name), std::move(token), channel.uid,
                                                          channel.gateway_uid);
        } else {
            const auto number = std::uint32_t(api::index(channel.direction));
            joined = co_await rtc_desktop::join_slot(*meeting.owner, number, std::move(name), std::move(token),
                                                     channel.uid, channel.gateway_uid);
        }
        // The owner's own text may name the bridge's code; the meeting reports the kind alone.
        if (!joined || !*joined) co_return meeting_error(ErrorCode::RtcJoin);
        slots[api::index(channel.direction)] = (*joined)->slot();
        auto held = meeting.run.lock();
        if (held.poisoned()) co_return meeting_error(ErrorCode::RtcState);
        held->slots.push_back(std::move(*joined));
    }
    co_return slots;
}

}  // namespace

Unexpected<Error> output_attach_error(const Error& failure, api::Direction direction) {
    if (failure.code == ErrorCode::RtcOutputRequires48k && direction == api::Direction::Listen)
        return meeting_error(ErrorCode::RtcListenOutputRequires48k);
    return owner_error(failure);
}

audio::ClientLease playback_lease_of(engine::rtc::SharedValidity run_lease) {
    return audio::make_client_lease(std::make_shared<RunLeaseSource>(std::move(run_lease)));
}

Result<engine::rtc::LeaseToken, Error> lease_ticket(const ControlLink& link) {
    if (!link) return meeting_error(ErrorCode::ControlNotReady);
    auto lease = link->lock();
    if (lease.poisoned()) return meeting_error(ErrorCode::ControlState);
    auto token = lease->observe_watermark(SteadyClock::now());
    if (!token) return meeting_error(ErrorCode::ControlNotReady);
    return *token;
}

Result<void, Error> check_still_wanted(const MeetingShared& meeting, const ControlLink& link) {
    if (auto valid = check_start_valid(meeting); !valid) return valid;
    if (!lease_ticket(link)) return meeting_error(ErrorCode::RtcPreparationRevoked);
    return {};
}

Task<Result<void, Error>> prepare_media(std::shared_ptr<MeetingShared> meeting, PreparedRun run,
                                               std::function<void()> stop) {
    const api::Identity identity = run.created.identity;
    const Instant deadline = run.started_at + kReadinessBudget;
    const ControlLink link = run.control.link;
    auto playback_lease = playback_lease_of(run.lease);
    auto made = make_outputs(*meeting, identity, playback_lease);
    if (!made) co_return Err(std::move(made).error());
    std::vector<DirectionOutput> outputs = std::move(*made);

    std::optional<DirectionStatusSink> sink;
    if (run.created.direction_status) {
        sink.emplace();
        sink->unavailable = meeting->unavailable;
        sink->start_attempt = meeting->start_attempt;
        for (const auto& out : outputs) sink->senders.emplace_back(out.direction, out.events);
    }
    if (meeting->start_attempt) meeting->start_attempt->advance_phase(ClientEventPhase::Media);
    MeetingSocketOpening opening{run.node, identity, run.access_token, deadline, meeting->closed, link, std::move(sink)};
    auto socket = co_await open_meeting_socket(std::move(opening));
    if (!socket) co_return Err(std::move(socket).error());

    auto joined = co_await join_channels(*meeting, run.created);
    if (!joined) co_return Err(std::move(joined).error());

    std::vector<api::Direction> directions;
    for (const auto& d : meeting->directions) directions.push_back(d.direction);
    const MediaSteps steps{*meeting->owner,     directions, meeting->closed, meeting->unavailable, &meeting->run,
                           *joined,             run.created.direction_status,
                           [link] { return lease_ticket(link).has_value(); }};
    StepCheck check = [meeting, link] { return check_still_wanted(*meeting, link); };
    auto& events = socket->meeting_events;

    auto connecting = wait_connected(events, steps);
    auto connected = co_await guarded_step(deadline, ErrorCode::RtcJoinTimeout, check, std::move(connecting));
    if (!connected) co_return Err(std::move(connected).error());
    if (auto left = co_await leave_unavailable_directions(outputs, steps); !left) co_return Err(std::move(left).error());
    if (auto valid = check_start_valid(*meeting); !valid) co_return Err(std::move(valid).error());

    auto primed = co_await prime_directions(events, steps, deadline, check);
    if (!primed) co_return Err(std::move(primed).error());
    // Kept until the preparation ends: the running meeting writes nothing on the socket.
    const auto client_messages = std::move(socket->client_messages);
    auto ready_sender = client_messages;
    auto ready_directions = directions;
    auto ready = co_await send_ready(std::move(ready_sender), std::move(ready_directions));
    if (!ready) co_return Err(std::move(ready).error());

    auto first_media = wait_first_media(events, outputs, steps);
    auto active = co_await guarded_step(deadline, ErrorCode::RtcReadyTimeout, check, std::move(first_media));
    if (!active) co_return Err(std::move(active).error());
    if (auto left = co_await leave_unavailable_directions(outputs, steps); !left) co_return Err(std::move(left).error());

    if (meeting->closed->load()) co_return meeting_error(ErrorCode::StartCancelled);
    auto ticket = lease_ticket(link);
    if (!ticket) co_return meeting_error(ErrorCode::RtcReadyTicket);
    {
        auto lease = link->lock();
        if (lease.poisoned() || !lease->activate(SteadyClock::now(), *ticket))
            co_return meeting_error(ErrorCode::RtcReadyRevoked);
    }

    auto [input_sender, input] = async::make_bounded<InputEntry>(kInputBlocksPerDirection * directions.size());
    {
        auto held = meeting->input.lock();
        if (held.poisoned()) co_return meeting_error(ErrorCode::RtcState);
        *held = std::move(input_sender);
    }

    std::array<std::string, 2> targets;
    for (const auto& d : meeting->directions) targets[api::index(d.direction)] = d.target_language;
    std::array<std::uint32_t, 2> last_expiry{0, 0};
    for (const auto& channel : run.created.channels) last_expiry[api::index(channel.direction)] = channel.expires_at_unix;
    RunningMeeting running{.meeting = meeting,
                           .outputs = std::move(outputs),
                           .targets = std::move(targets),
                           .session_deadline = run.started_at + std::chrono::milliseconds(run.created.maximum_run_ms),
                           .input = std::move(input),
                           .meeting_events = std::move(events),
                           .owner = *meeting->owner,
                           .slots = *joined,
                           .lease = run.lease,
                           .playback_lease = playback_lease,
                           .bearer_token = socket->bearer_token,
                           .control_token = run.control.token,
                           .start_attempt = meeting->start_attempt,
                           .stop = std::move(stop),
                           .run_identity = identity,
                           .last_expiry = last_expiry,
                           .recovery_enabled = socket->recovery_enabled,
                           .output_cursor = socket->output_cursor};
    asio::co_spawn(co_await asio::this_coro::executor, run_meeting(std::move(running)), asio::detached);
    co_return Result<void, Error>{};
}

}  // namespace vokari::account::rtc
