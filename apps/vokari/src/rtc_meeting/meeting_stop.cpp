/*
 * Ends a meeting without making its caller wait: stop_meeting sets the closed flag, swaps the
 * run's holdings for an almost empty record and works on what it took. It revokes the lease,
 * offers the stop to the control channel, and then spawns either a task that confirms the stop or
 * one that follows up an unanswered creation. Because the holdings are taken under the lock, a
 * later call finds only what was added since; with nothing added it starts no task.
 */
#include "rtc_meeting/meeting_stop.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "rtc_meeting/creation_query.hpp"
#include "rtc_meeting/stop_confirmation.hpp"

namespace vokari::account::rtc {
namespace {

constexpr auto kStopBudget = std::chrono::seconds(10);

struct Handover {
    api::StopRequest stop;
    async::Receiver<StopReply> reply;
};

// Revokes the lease and queues the stop on the control channel; a full or closed queue drops
// the handover, which closes the reply.
std::optional<Handover> hand_over_stop(MeetingRunHold& run, const std::string& meeting_key, Instant deadline) {
    // One lock covers reading the epoch and revoking the lease. A poisoned lock gives none, and
    // stop_meeting then builds the stop from the stored run identity.
    auto guard = run.control->lock();
    if (guard.poisoned()) return std::nullopt;
    const std::uint64_t epoch = guard->bound_epoch().value_or(0);
    api::StopRequest stop = guard->revoke(meeting_key);
    auto [tx, rx] = async::make_bounded<StopReply>(1);
    // Without a command queue, tx is destroyed on return and the reply closes at once, so the
    // confirmation is not left waiting for it.
    if (run.commands) {
        api::ControlOperationRequest request;
        request.scope = api::Scope{stop.identity, epoch};
        request.operation.value = api::ControlOperation::Stop{stop.stop_id};
        (void)run.commands->try_send(StopHandover{std::move(request), deadline, std::move(tx)});
    }
    return Handover{std::move(stop), std::move(rx)};
}

// The stop reply as the confirmation reads it: true for a status from the service.
Task<void> forward_reply(async::Receiver<StopReply> reply, async::Sender<bool> confirmed) {
    // A reply that closed unanswered and one that carries an error both give false.
    auto outcome = co_await reply.receive();
    (void)confirmed.try_send(outcome && outcome->has_value());
}

}  // namespace

void stop_meeting(MeetingStopContext context) {
    // Set before the run is taken, so whoever checks the flag sees the meeting closed even when a
    // poisoned lock ends this call early.
    context.closed->store(true);
    MeetingRunHold taken;
    {
        auto guard = context.run->lock();
        if (guard.poisoned()) return;
        taken = std::move(*guard);
        *guard = MeetingRunHold{};
        // The endpoint alone stays behind, so a later stop that finds something new in the run
        // still addresses the same node.
        guard->endpoint = taken.endpoint;
    }
    const Instant deadline = std::chrono::steady_clock::now() + kStopBudget;
    // Read before the slots are moved into the job; after the move the vector could no longer
    // tell.
    const bool counted = !taken.slots.empty();
    StopJob job(std::move(taken.slots), taken.control, context.meeting_key, counted);

    std::optional<api::StopRequest> stop;
    std::optional<async::Receiver<StopReply>> reply;
    if (taken.control) {
        if (auto handed = hand_over_stop(taken, context.meeting_key, deadline)) {
            stop = std::move(handed->stop);
            reply = std::move(handed->reply);
        }
    }
    // No stop came from the lease but the run is known, so the stop is built here with the meeting
    // key as its id.
    if (!stop && taken.run_identity) {
        stop.emplace();
        stop->identity = *taken.run_identity;
        stop->stop_id = context.meeting_key;
    }
    if (!context.executor) return;  // the job is given up here
    const Url& base = taken.endpoint ? *taken.endpoint : context.account_base;
    std::optional<std::string> fresh = context.current_token ? context.current_token() : std::nullopt;
    std::string token = fresh ? *fresh : taken.access_token;
    if (stop) {
        auto url = join_path(base, "/v1/rtc/runs/" + stop->identity.run.run_id + "/stop");
        if (!url) return;
        std::optional<ControlStopReply> control_reply;
        if (reply) {
            auto [tx, rx] = async::make_bounded<bool>(1);
            boost::asio::co_spawn(*context.executor, forward_reply(std::move(*reply), std::move(tx)),
                                  boost::asio::detached);
            control_reply = std::move(rx);
        }
        StopTaskInputs inputs{StopContext{std::move(*url), std::move(token), std::move(*stop), context.http}, deadline,
                              std::move(control_reply), std::move(job)};
        boost::asio::co_spawn(*context.executor, stop_task(std::move(inputs)), boost::asio::detached);
        return;
    }
    // Reached only when there is no stop to send: a run whose identity is known is stopped, not
    // looked up as a creation.
    if (taken.pending_creation) {
        PendingCreation pending{taken.pending_creation->node, taken.pending_creation->query,
                                taken.pending_creation->started_at, std::move(token), context.meeting_key,
                                context.http, std::move(job)};
        boost::asio::co_spawn(*context.executor, poll_creation(std::move(pending)), boost::asio::detached);
    }
}

}  // namespace vokari::account::rtc
