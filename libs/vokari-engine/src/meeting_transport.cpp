/*
 * Starts, feeds and stops a translation session through layered transports. The innermost layer
 * hands the start to a provider; the managed layer picks a node, has the account build an inner
 * transport and then forwards to it; the account-bound layer checks identity and admission around
 * another transport, under a deadline. Stops arrive through stop_now, which sets a flag that the
 * managed and account-bound starts check again after their awaits, since a stop can land while
 * they are suspended. Refusals come back as error results, and a managed transport gives its
 * admission count back once, on stop or destruction.
 */
#include "vokari/engine/meeting_transport.hpp"

#include "vokari/core/log.hpp"

namespace vokari::engine {
namespace {

// The transport's own words for a start or send out of turn.
ProviderError rejected(std::string text) { return ProviderError::message_error(std::move(text)); }
// The account's failure goes on in the words it travels in, with the code it was raised with.
ProviderError rejected(const Error& error) { return providers::passed_message(error); }

// The engine's own word for a start or send after the stop.
ProviderError after_stop() {
    // The SessionStopped code lets a caller tell a start cut off by a stop from one refused for
    // another reason.
    return ProviderError::message_error(std::string(providers::kStoppedText)).coded(ErrorCode::SessionStopped);
}

}  // namespace

Task<ProviderResult<SessionAudioFormat>> MeetingTransport::stop_direction(ProviderStartRequest request,
                                                                          EventSender events) {
    // The stop comes first, so the new start never overlaps the session it replaces. Transports
    // that must not latch themselves stopped here override this method.
    stop_now();
    co_return co_await start_direction(std::move(request), std::move(events));
}

ProviderTransport::~ProviderTransport() { provider_->close(); }

Task<ProviderResult<SessionAudioFormat>> ProviderTransport::start_direction(ProviderStartRequest request,
                                                                            EventSender events) {
    return provider_->start(std::move(request), std::move(events));
}

// ---- managed ----------------------------------------------------------------------------------

Result<TransportPtr, Error> ManagedMeetingTransport::create(Parts parts) {
    // A successful acquire leaves a count in active that this function owns from here on: each
    // later exit must either give it back or store it in the parts.
    auto admission = parts.account->acquire_start_admission(parts.kind, api::SessionMode::Meeting, parts.node_preference);
    // The account's refusal goes on as it is, with its own code.
    if (!admission) return Err(std::move(admission).error());
    // Checked after the acquire, so the count just taken is returned by hand; no transport exists
    // yet whose release could do it.
    if (!parts.command_admission) {
        (*admission)->active.fetch_sub(1);
        return Err(Error(ErrorCode::RtcStartAdmissionMissing));
    }
    // Stored before construction, because release_admission prefers this admission over the
    // command's when it gives the count back.
    parts.account_admission = std::move(admission).value();
    parts.rtc = true;
    return TransportPtr(new ManagedMeetingTransport(std::move(parts)));
}

// Takes no start admission of its own, so any count released later is the command's, if the parts
// carry one.
Result<TransportPtr, Error> ManagedMeetingTransport::create_for_scope(Parts parts, api::SessionMode) {
    if (!parts.account) return Err(Error(ErrorCode::ManagedServiceUnconfigured));
    parts.rtc = false;
    return TransportPtr(new ManagedMeetingTransport(std::move(parts)));
}

std::string ManagedMeetingTransport::failure_text(const Error& error) {
    if (error.code == ErrorCode::ManagedServiceUnconfigured) return "托管翻译配置缺失";
    if (error.code == ErrorCode::RtcStartAdmissionMissing) return error.kind;
    return error.message;
}

// For example, an unconfigured service yields its fixed text uncoded even when words_coded is set,
// while a missing admission is coded even when words_coded is not.
ProviderError ManagedMeetingTransport::start_failure(const Error& error) {
    // The missing admission travels as its code's name alone; the rest as their words came.
    const bool coded = error.code == ErrorCode::RtcStartAdmissionMissing ||
                       (error.code != ErrorCode::ManagedServiceUnconfigured && error.words_coded);
    return providers::passed_text(Error(error.code, failure_text(error)).coded_words(coded));
}

ManagedMeetingTransport::~ManagedMeetingTransport() {
    stopped_ = true;
    if (inner_) inner_->stop_now();
    release_admission();
}

// Reached from both stop_now and the destructor. The atomic exchange lets only the first caller
// subtract, so a stop followed by destruction lowers active by one, not two.
void ManagedMeetingTransport::release_admission() {
    const auto& admission = parts_.account_admission ? parts_.account_admission : parts_.command_admission;
    if (!admission) return;
    if (!admission_released_.exchange(true)) admission->active.fetch_sub(1);
}

Task<ProviderResult<SessionAudioFormat>> ManagedMeetingTransport::start_direction(ProviderStartRequest request,
                                                                                  EventSender events) {
    // One object serves one start: once an inner transport exists or a stop has come, later starts
    // are refused. The check runs before the first suspension, so two overlapping starts can both
    // pass it.
    if (stopped_ || inner_) co_return Err(rejected("翻译会话已关闭或启动"));
    auto node = co_await parts_.account->select_node(parts_.kind, api::SessionMode::Meeting, parts_.node_preference);
    if (!node) co_return Err(rejected(std::move(node).error()));
    if (parts_.client_events) parts_.client_events->set_route(std::nullopt, node->rtc ? "rtc" : "relay", node->rtc);
    // stop_now may have run while select_node was suspended; checking here avoids building a
    // transport for a session that is already over.
    if (stopped_) co_return Err(after_stop());
    // The parts are copied, not moved, because release_admission still needs the admission
    // afterwards.
    AccountServices::ManagedRequest create;
    create.node = *node;
    create.kind = parts_.kind;
    create.keys = parts_.keys;
    create.config = parts_.config;
    create.direction = parts_.direction;
    create.node_preference = parts_.node_preference;
    create.plan = parts_.plan;
    create.admission = parts_.command_admission;
    create.monitor = parts_.monitor;
    auto transport = co_await parts_.account->create_managed_transport(std::move(create));
    if (!transport) co_return Err(rejected(std::move(transport).error()));
    if (stopped_) {
        // Stopped while the transport was being made: it never runs.
        (*transport)->stop_now();
        co_return Err(after_stop());
    }
    // An overlapping start may have set inner_ during the awaits above; its transport is stopped
    // before being replaced.
    if (inner_) inner_->stop_now();
    inner_ = std::move(transport).value();
    co_return co_await inner_->start_direction(std::move(request), std::move(events));
}

Task<ProviderResult<SessionAudioFormat>> ManagedMeetingTransport::stop_direction(ProviderStartRequest request,
                                                                                 EventSender events) {
    // The stop is tested first, so a transport stopped before it ever started reports the stop,
    // not that it was never started.
    if (stopped_) co_return Err(after_stop());
    if (!inner_) co_return Err(rejected("翻译尚未启动"));
    co_return co_await inner_->stop_direction(std::move(request), std::move(events));
}

ProviderStatus ManagedMeetingTransport::try_send(PcmPacket packet) {
    if (!inner_) return Err(rejected("翻译尚未启动"));
    return inner_->try_send(std::move(packet));
}

Task<ProviderStatus> ManagedMeetingTransport::send(PcmPacket packet) {
    if (!inner_) co_return Err(rejected("翻译尚未启动"));
    co_return co_await inner_->send(std::move(packet));
}

// Answers true until an inner transport exists to ask.
bool ManagedMeetingTransport::query() { return inner_ ? inner_->query() : true; }

// The flag is set before the inner transport is stopped, and inner_ is kept, so later sends still
// reach the inner transport for their answer.
void ManagedMeetingTransport::stop_now() {
    stopped_ = true;
    if (inner_) inner_->stop_now();
    release_admission();
}

// ---- account-bound ------------------------------------------------------------------------------

Task<ProviderResult<SessionAudioFormat>> AccountBoundTransport::account_start_check(ProviderStartRequest request,
                                                                                    EventSender events) {
    if (auto current = parts_.account->ensure_identity_current(parts_.identity); !current) {
        co_return Err(rejected(std::move(current).error()));
    }
    if (stopped_) co_return Err(after_stop());
    // With client events the clock starts at their start instant, so the logged time also covers
    // what passed before this call.
    const Clock::time_point started = parts_.client_events ? parts_.client_events->start_instant() : Clock::now();
    auto admitted = co_await parts_.account->admit_start(parts_.identity, parts_.personal, parts_.kind,
                                                         parts_.key_present);
    if (!admitted) co_return Err(rejected(std::move(admitted).error()));
    if (stopped_) co_return Err(after_stop());
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    log::err("VOKARI_START phase=account elapsed_ms=" + std::to_string(elapsed));
    co_return co_await parts_.inner->start_direction(std::move(request), std::move(events));
}

Task<ProviderResult<SessionAudioFormat>> AccountBoundTransport::start_direction(ProviderStartRequest request,
                                                                                EventSender events) {
    const Clock::time_point started = parts_.client_events ? parts_.client_events->start_instant() : Clock::now();
    // Counted from the start instant, not from this call: with a limit of 10 s and an instant 4 s
    // ago, 6 s remain. A deadline already passed is refused before any account work.
    const Clock::time_point deadline = started + parts_.start_limit;
    auto timed_out = [] {
        return ProviderError::timeout(std::string(providers::kConnectionTimedOut)).coded(ErrorCode::ProviderConnectionTimeout);
    };
    if (Clock::now() >= deadline) co_return Err(timed_out());
    if (auto current = parts_.account->ensure_identity_current(parts_.identity); !current) {
        co_return Err(rejected(std::move(current).error()));
    }

    // The start step races a watch that checks the deadline and the account every poll period.
    auto watch = [](AccountBoundTransport* self, Clock::time_point until,
                    ProviderError timeout) -> Task<ProviderResult<SessionAudioFormat>> {
        // The deadline is tested before the identity, so a timeout wins when both fail on the same
        // pass. This loop ends only with an error or by cancellation, never with a format.
        for (;;) {
            const auto now = Clock::now();
            if (now >= until) co_return Err(timeout);
            if (auto current = self->parts_.account->ensure_identity_current(self->parts_.identity); !current) {
                co_return Err(rejected(std::move(current).error()));
            }
            // Capped at the deadline: with 300 ms left and a 500 ms period it wakes after 300 ms,
            // so the timeout isn't reported a poll late.
            const auto wake = std::min(until, now + self->parts_.poll_period);
            co_await sleep_until(wake);
        }
    };
    using namespace boost::asio::experimental::awaitable_operators;
    // Named first: GCC 12 destroys an aggregate temporary argument inside co_await twice.
    ProviderError timeout = timed_out();
    // The first side to return ends the race and the other is cancelled. An error result is an
    // ordinary return here, so a refused start also wins instead of waiting for the deadline.
    auto first = co_await (account_start_check(std::move(request), std::move(events)) ||
                           watch(this, deadline, std::move(timeout)));
    // Index 0 is the start step's own result; index 1 is the watch's timeout or identity error.
    co_return first.index() == 0 ? std::move(std::get<0>(first)) : std::move(std::get<1>(first));
}

Task<ProviderResult<SessionAudioFormat>> AccountBoundTransport::stop_direction(ProviderStartRequest request,
                                                                               EventSender events) {
    // The identity is checked before the stop flag, so an outdated identity is what gets reported
    // when both apply.
    if (auto current = parts_.account->ensure_identity_current(parts_.identity); !current) {
        co_return Err(rejected(std::move(current).error()));
    }
    if (stopped_) co_return Err(after_stop());
    co_return co_await parts_.inner->stop_direction(std::move(request), std::move(events));
}

// A start suspended in admit_start sees the flag on resuming and ends before reaching the inner
// transport; one already inside it is reached by the forwarded stop.
void AccountBoundTransport::stop_now() {
    stopped_ = true;
    parts_.inner->stop_now();
}

}  // namespace vokari::engine
