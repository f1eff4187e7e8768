#include "rtc_meeting/creation_loop.hpp"

#include <algorithm>

#include "rtc_meeting/create_meeting.hpp"
#include "rtc_meeting/creation_query.hpp"
#include "vokari/core/log.hpp"

namespace vokari::account::rtc {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kCreationBudget = std::chrono::seconds(60);
constexpr auto kRecoveryQueryLimit = std::chrono::seconds(5);
constexpr int kCreationAttempts = 8;
constexpr std::uint32_t kLongestRunMs = 28'800'000;

enum class RecoveryStep { Retry, Fail };

struct Recovery {
    RecoveryStep step = RecoveryStep::Retry;
    Error error;
};

// After a retryable failure: did the lost answer create a run, and may it still be ours to use?
Task<Recovery> recover_creation(const CreationInputs& inputs, const Url& node, Instant creation_deadline,
                                CreationProgress& progress) {
    api::CreationQuery query;
    query.create_id = inputs.request.create_id;
    query.client_instance_id = inputs.request.client_instance_id;
    const Instant attempt_deadline = std::min(SteadyClock::now() + kRecoveryQueryLimit, creation_deadline);
    const HttpClientOptions& client_options = inputs.http.options();
    auto status = co_await query_creation(node, query, inputs.access_token, client_options, attempt_deadline);
    if (!status) {
        // The answers another query would only repeat end the creation; the rest may be retried.
        if (!creation_query_may_change(status.error().code)) {
            co_return Recovery{RecoveryStep::Fail, std::move(status).error()};
        }
        co_return Recovery{};
    }
    if (!status->run) co_return Recovery{};
    const api::QueryStatus& run = *status->run;
    progress.run_identity = run.identity;
    if (run.stop_recorded || run.stop_applied || run.usage_finalized) co_return Recovery{RecoveryStep::Fail, Error(ErrorCode::RtcRunEnded)};
    if (!run.local_control) co_return Recovery{};
    const auto& view = *run.local_control;
    if (view.connected || view.control_epoch != 0 || view.phase != api::ControlPhase::Preparing)
        co_return Recovery{RecoveryStep::Fail, Error(ErrorCode::RtcCreateNotInitial)};
    co_return Recovery{};
}

}  // namespace

bool created_matches(const api::CreateRequest& request, const Created& created) {
    if (created.protocol_version != api::kControlProtocolVersion) return false;
    if (created.identity.client_instance_id != request.client_instance_id) return false;
    if (!created.continuous_playback) return false;
    if (created.maximum_run_ms < 1 || created.maximum_run_ms > kLongestRunMs) return false;
    if (created.channels.size() != request.directions.size()) return false;
    for (std::size_t i = 0; i < created.channels.size(); ++i) {
        const auto direction = created.channels[i].direction;
        const bool requested = std::any_of(request.directions.begin(), request.directions.end(),
                                           [&](const api::DirectionRequest& d) { return d.direction == direction; });
        if (!requested) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (created.channels[j].direction == direction) return false;
    }
    return true;
}

Task<Result<Created, Error>> create_run(const CreationInputs& inputs, CreationProgress& progress) {
    auto endpoint = join_path(inputs.node, "/v1/rtc/meetings");
    if (!endpoint || !join_path(inputs.node, "/v1/rtc/creations/query")) co_return meeting_error(ErrorCode::RtcEndpoint);
    progress.pending = true;
    if (inputs.events) inputs.events->advance_phase(ClientEventPhase::Creation);
    const Instant creation_deadline = inputs.started_at + kCreationBudget;
    Error last_error = Error(ErrorCode::RtcCreateTimeout);
    auto cancelled = [&] { return inputs.closed && inputs.closed->load(); };
    std::optional<Created> accepted;
    int accepted_attempt = 0;
    for (int attempt = 0; attempt < kCreationAttempts && !accepted; ++attempt) {
        if (cancelled()) co_return meeting_error(ErrorCode::StartCancelled);
        if (inputs.identity_current) {
            auto current = inputs.identity_current();
            if (!current) co_return passed_error(account::failure_in_words(current.error()));
        }
        if (SteadyClock::now() >= creation_deadline) co_return meeting_error(ErrorCode::RtcCreateTimeout);
        auto outcome = co_await create_meeting(*endpoint, inputs.http, inputs.access_token, inputs.request,
                                               creation_deadline);
        if (auto* created = std::get_if<Created>(&outcome)) {
            accepted = std::move(*created);
            accepted_attempt = attempt + 1;
            break;
        }
        if (std::holds_alternative<CreateDeadlinePassed>(outcome)) break;
        const auto& failure = std::get<CreateFailure>(outcome);
        if (!failure.retryable) {
            progress.pending = false;
            co_return Err(failure.error);
        }
        last_error = failure.error;
        if (cancelled()) co_return meeting_error(ErrorCode::StartCancelled);
        const Recovery recovery = co_await recover_creation(inputs, inputs.node, creation_deadline, progress);
        if (recovery.step == RecoveryStep::Fail) co_return Err(recovery.error);
        if (cancelled()) co_return meeting_error(ErrorCode::StartCancelled);
        if (attempt + 1 >= kCreationAttempts) break;
        if (SteadyClock::now() < creation_deadline) {
            const Instant resume =
                std::min(SteadyClock::now() + milliseconds(100 << std::min(attempt, 4)), creation_deadline);
            co_await pause_until(resume);
        }
    }
    if (!accepted) {
        if (cancelled()) co_return meeting_error(ErrorCode::StartCancelled);
        co_return Err(SteadyClock::now() >= creation_deadline ? Error(ErrorCode::RtcCreateTimeout) : last_error);
    }
    if (!created_matches(inputs.request, *accepted)) co_return meeting_error(ErrorCode::RtcCreateScope);
    progress.run_identity = accepted->identity;
    if (cancelled()) co_return meeting_error(ErrorCode::StartCancelled);
    progress.pending = false;
    if (accepted_attempt > 1) {
        const auto elapsed = std::chrono::duration_cast<milliseconds>(SteadyClock::now() - inputs.started_at).count();
        log::err("VOKARI_RTC_CREATE recovered=true attempt=" + std::to_string(accepted_attempt) +
                 " elapsed_ms=" + std::to_string(elapsed));
    }
    if (inputs.events) {
        inputs.events->set_task_ids(accepted->identity.run.run_id, inputs.request.create_id);
        inputs.events->record(ClientEventKind::TaskCreated, ClientEventPhase::Creation, kNoReason, std::nullopt,
                              kNoDirection);
        inputs.events->advance_phase(ClientEventPhase::Control);
    }
    co_return std::move(*accepted);
}

}  // namespace vokari::account::rtc
