/*
 * Adapts the signed-in account client to the interfaces the engine calls, converting enums,
 * identities and errors between the two. A managed start goes through select_node, which takes an
 * admission hold, probes the nodes and parks the hold in chosen_ under the provider kind.
 * create_managed_transport then takes it out and builds either an RTC meeting or a RelayTransport,
 * which carries the hold on. chosen_ and rtc_starts_ are shared between calls under mutex_, which
 * is not held across a co_await. During a meeting, a separate task checks the account until the
 * engine's stop signal ends it.
 */
#include "session/managed_account.hpp"

#include "rtc_meeting/rtc_meeting.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>

#include <openssl/rand.h>

#include "vokari/account/client_ops.hpp"
#include "vokari/account/managed_route.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/account/start_check.hpp"
#include "vokari/engine/meeting_transport.hpp"
#include "vokari/core/log.hpp"

namespace vokari::account {

namespace {

// The account's failure as the engine takes it: its code, and the words it travels on in, bare
// (failure_in_words) or led by the code's name (coded_failure).
Error bare_failure(const Error& failure) { return account::failure_in_words(failure); }

// A meeting's failure in the words it travels as, with the code it was raised with: a step of the
// meeting's own goes on as it does once the meeting runs (error_text).
Error meeting_failure(const Error& failure) { return rtc::meeting_words(failure); }

// Maps by name, so the two enums may number their values differently. The switch has no default
// label, which lets a compiler warn when a kind is added and not mapped; the return after it
// serves only a value outside the enumerators.
ClientEventKind account_kind(engine::ClientEventKind kind) {
    using K = engine::ClientEventKind;
    switch (kind) {
        case K::StartRequested: return ClientEventKind::StartRequested;
        case K::TaskCreated: return ClientEventKind::TaskCreated;
        case K::TranslationReady: return ClientEventKind::TranslationReady;
        case K::ConnectionInterrupted: return ClientEventKind::ConnectionInterrupted;
        case K::ConnectionRecovered: return ClientEventKind::ConnectionRecovered;
        case K::StartFailed: return ClientEventKind::StartFailed;
        case K::TranslationFailed: return ClientEventKind::TranslationFailed;
        case K::UnexpectedDisconnect: return ClientEventKind::UnexpectedDisconnect;
        case K::Stopped: return ClientEventKind::Stopped;
    }
    return ClientEventKind::StartFailed;
}

ClientEventPhase account_phase(engine::ClientEventPhase phase) {
    using P = engine::ClientEventPhase;
    switch (phase) {
        case P::Admission: return ClientEventPhase::Admission;
        case P::NodeSelection: return ClientEventPhase::NodeSelection;
        case P::Creation: return ClientEventPhase::Creation;
        case P::Control: return ClientEventPhase::Control;
        case P::Media: return ClientEventPhase::Media;
        case P::Runtime: return ClientEventPhase::Runtime;
        case P::Stop: return ClientEventPhase::Stop;
    }
    return ClientEventPhase::Admission;
}

// The inverse of account_phase, needed to give the engine back the furthest phase the account's
// events hold. A new phase has to be added to both.
engine::ClientEventPhase engine_phase(ClientEventPhase phase) {
    using P = engine::ClientEventPhase;
    switch (phase) {
        case ClientEventPhase::Admission: return P::Admission;
        case ClientEventPhase::NodeSelection: return P::NodeSelection;
        case ClientEventPhase::Creation: return P::Creation;
        case ClientEventPhase::Control: return P::Control;
        case ClientEventPhase::Media: return P::Media;
        case ClientEventPhase::Runtime: return P::Runtime;
        case ClientEventPhase::Stop: return P::Stop;
    }
    return P::Admission;
}

// Both name the reasons by the numbers the service stores.
std::uint8_t account_reason(std::optional<engine::ClientEventReason> reason) {
    // The number is passed through unchanged, unlike kinds and phases, so the engine's enumerators
    // must keep the service's numbering.
    return reason ? static_cast<std::uint8_t>(*reason) : kNoReason;
}
// Ties one value of the two numberings together at compile time; the other reasons are not checked
// here.
static_assert(static_cast<std::uint8_t>(engine::ClientEventReason::Unknown) == kReasonUnknown);

// A relay provider session that keeps its share of the start admission while it lives.
class RelayTransport final : public engine::MeetingTransport {
public:
    RelayTransport(std::unique_ptr<providers::TranslationProvider> provider, std::shared_ptr<AdmissionHold> hold,
                   AccountClient client)
        : inner_(std::move(provider)), hold_(std::move(hold)), client_(std::move(client)) {}

    engine::Task<providers::ProviderResult<engine::SessionAudioFormat>> start_direction(
        providers::ProviderStartRequest request, providers::EventSender events) override {
        auto started = co_await inner_.start_direction(std::move(request), std::move(events));
        // A failed start gives the share back at once instead of waiting for the engine to drop
        // this transport. The identity is read from the hold before the release.
        if (!started && hold_) {
            // The next automatic choice of this account probes again.
            forget_node_measurements(client_, hold_->admission()->identity);
            hold_->release();
        }
        co_return started;
    }
    providers::ProviderStatus try_send(engine::PcmPacket packet) override { return inner_.try_send(std::move(packet)); }
    engine::Task<providers::ProviderStatus> send(engine::PcmPacket packet) override {
        return inner_.send(std::move(packet));
    }
    bool query() override { return inner_.query(); }
    void stop_now() override {
        // The provider is stopped first, so the share is not given back before the session has
        // been told to end.
        inner_.stop_now();
        if (hold_) hold_->release();
    }

private:
    engine::ProviderTransport inner_;
    std::shared_ptr<AdmissionHold> hold_;
    AccountClient client_;
};

// Hands the engine's stop signal on to the check: a stop, or its sender going away, ends it; a
// change without a stop wakes it for a round at once.
engine::Task<void> follow_engine_stop(engine::StopSignal stop, std::shared_ptr<StopFlag> flag) {
    for (;;) {
        const bool changed = co_await stop.changed();
        if (!changed) break;
        const bool stopping = stop.borrow();
        flag->set(stopping);
        if (stopping) co_return;
    }
    // Reached only through the break, when the sender has gone: with nobody left to send a stop,
    // the check must be ended here. A real stop has returned inside the loop.
    flag->set(true);
}

}  // namespace

std::string new_admission_id() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        // Without the system's randomness no admission could be told apart from another.
        log::err("VOKARI_AUTH random source unavailable");
        std::abort();
    }
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t bits = 0;
    int held = 0;
    // Regroups 8-bit bytes into 6-bit characters. The first byte gives one character and leaves 2
    // bits, the second gives one and leaves 4, the third gives two and leaves none. Older bits
    // that shift off the top of the word have already been written out.
    for (unsigned char b : bytes) {
        bits = (bits << 8) | b;
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += kAlphabet[(bits >> held) & 0x3F];
        }
    }
    // 32 bytes are 256 bits: 42 full characters take 252, and the last 4 bits are shifted left by
    // 2 to fill the 43rd.
    if (held > 0) out += kAlphabet[(bits << (6 - held)) & 0x3F];
    return out;
}

void EngineClientEvents::record(engine::ClientEventKind kind, engine::ClientEventPhase phase,
                                std::optional<engine::ClientEventReason> reason, ErrorCode code,
                                std::optional<engine::Direction> direction) {
    std::optional<std::string> code_name;
    // ErrorCode::None means the event carries no failure, so it is recorded without a code name
    // rather than with the name of None.
    if (code != ErrorCode::None) code_name = std::string(error_code_name(code));
    events_.record(account_kind(kind), account_phase(phase), account_reason(reason), std::move(code_name),
                   direction);
}

bool EngineClientEvents::has_recorded(engine::ClientEventKind kind, std::optional<engine::Direction> direction) const {
    return events_.has_recorded(account_kind(kind), direction);
}

std::optional<engine::ClientEventPhase> EngineClientEvents::furthest_phase() const {
    const auto phase = events_.furthest_phase();
    if (!phase) return std::nullopt;
    return engine_phase(*phase);
}

void EngineClientEvents::set_route(std::optional<std::string> target_node, std::string route, bool flag) {
    // For these two routes the flag alone picks the recorded transport; the route's text only
    // tells them from a provider's own route. In the other branch the target node is dropped.
    if (route == "rtc" || route == "relay") {
        events_.set_transport(std::move(target_node), flag ? kTransportRtc : kTransportWebsocket);
    } else {
        // A provider's own route: the user's keys.
        events_.set_route(std::nullopt, std::move(route), kTransportPersonalApi);
    }
}

Result<engine::AccountIdentity> ManagedAccount::signed_in_identity() {
    // The account:: qualifier matters: without it the name would find this member function and not
    // the free one.
    auto identity = account::signed_in_identity(client_);
    if (!identity) return Err(bare_failure(identity.error()));
    return engine::AccountIdentity{identity->user_id, identity->generation};
}

std::optional<std::string> ManagedAccount::valid_access_token() { return account::valid_access_token(client_); }

Status ManagedAccount::ensure_identity_current(const engine::AccountIdentity& identity) {
    // The generation is compared along with the user, so the caller has to pass the identity it
    // got when the start began, not a fresh one.
    auto current = account::ensure_identity_current(client_, AccountIdentity{identity.user_id, identity.session_generation});
    if (!current) return Err(bare_failure(current.error()));
    return {};
}

Result<std::string> ManagedAccount::provider_proxy_url(engine::ProviderKind kind) {
    auto url = account::provider_proxy_url(client_.base(), kind);
    if (!url) return Err(coded_failure(url.error()));
    return std::move(*url);
}

Result<std::shared_ptr<engine::StartAdmission>> ManagedAccount::new_start_admission(api::SessionMode scope,
                                                                                   api::AccessMode mode) {
    // The mode is checked before the account is touched, so an unknown mode is reported as such
    // even when nobody is signed in.
    if (!api::is_known(mode)) return Err(ErrorCode::TranslationModeInvalid, "翻译模式无效");
    auto identity = account::signed_in_identity(client_);
    if (!identity) return Err(bare_failure(identity.error()));
    auto admission = std::make_shared<engine::StartAdmission>();
    admission->started = client_.now();
    admission->id = new_admission_id();
    // The events begin at the admission's own start time, so both measure from the same instant.
    // This recorder is also what rtc_start_state later looks for to link a meeting to its start
    // attempt.
    admission->client_events = std::make_shared<EngineClientEvents>(
        ClientEvents::begin(client_, *identity, scope, admission->started));
    return admission;
}

Result<std::shared_ptr<engine::StartAdmission>> ManagedAccount::acquire_start_admission(
    engine::ProviderKind kind, api::SessionMode scope, api::NodePreference node_preference) {
    auto hold = account::acquire_start_admission(client_, kind, scope,
                                                 node_preference, true);
    if (!hold) return Err(coded_failure(hold.error()));
    // The engine's record carries the hold: the last reference to it gives the share back.
    struct Held {
        explicit Held(AdmissionHold h) : hold(std::move(h)) {}
        engine::StartAdmission admission;
        AdmissionHold hold;
    };
    auto held = std::make_shared<Held>(std::move(*hold));
    held->admission.id = held->hold.admission()->id;
    held->admission.started = client_.now();
    // An aliasing pointer: it points at the admission inside Held but shares ownership of the
    // whole struct, so the hold lives as long as any copy the engine keeps. A plain copy of the
    // admission would let the hold go when this function returns.
    return std::shared_ptr<engine::StartAdmission>(held, &held->admission);
}

engine::Task<Status> ManagedAccount::admit_start(engine::AccountIdentity identity, bool personal,
                                                 engine::ProviderKind kind, bool key_present) {
    // Named locals: GCC 12 frees temporaries handed to a coroutine inside co_await twice.
    AccountIdentity account_identity{identity.user_id, identity.session_generation};
    // Both pointers are deliberately empty: this path has no prefetched answers to offer and no
    // flag that could report a close.
    std::shared_ptr<StartPrefetch> no_prefetch;
    std::shared_ptr<std::atomic<bool>> never_closed;
    const auto started = std::chrono::steady_clock::now();
    auto admitted = co_await account::admit_start(client_, account_identity, personal, kind,
                                                  key_present, no_prefetch, never_closed, started);
    if (!admitted) co_return Err(coded_failure(admitted.error()));
    co_return Status{};
}

engine::Task<Result<engine::NodeChoice>> ManagedAccount::select_node(engine::ProviderKind kind, api::SessionMode scope,
                                                                     api::NodePreference node_preference) {
    // The second argument can be a plain true because rtc_ has already been tested on its left.
    // The result goes into the admission request, so a start that cannot run over RTC does not ask
    // for it.
    const bool rtc_capable = rtc_ != nullptr && rtc_capable_start(kind, true);
    auto hold = account::acquire_start_admission(client_, kind, scope,
                                                 node_preference, rtc_capable);
    if (!hold) co_return Err(coded_failure(hold.error()));
    // Shared, because the hold has to outlive this coroutine: chosen_ keeps it until the transport
    // is built.
    auto shared = std::make_shared<AdmissionHold>(std::move(*hold));
    auto admission = shared->admission();
    auto node = co_await probe_service_nodes(client_, admission);
    // On a failed probe the hold was not yet stored, so it goes away with this coroutine and no
    // later start can pick it up.
    if (!node) co_return Err(coded_failure(node.error()));
    // Read only after the probe has finished, from the admission the probe worked on, so the
    // engine learns the transport that goes with the returned node.
    const bool rtc = shared->admission()->use_rtc.load();
    {
        std::lock_guard lock(mutex_);
        // One slot per provider kind: a second choice for the same kind replaces the first and
        // drops this map's reference to it.
        chosen_[static_cast<std::uint8_t>(kind)] = shared;
    }
    co_return engine::NodeChoice{node->node_id, node->origin, rtc};
}

std::shared_ptr<rtc::RtcStartState> ManagedAccount::rtc_start_state(const std::shared_ptr<engine::StartAdmission>& admission) {
    std::lock_guard lock(mutex_);
    // Entries hold their admission weakly, so a state whose start is over stays until the next
    // call sweeps it out here.
    std::erase_if(rtc_starts_, [](const auto& entry) { return entry.first.expired(); });
    for (const auto& [key, state] : rtc_starts_)
        if (!key.owner_before(admission) && !admission.owner_before(key)) return state;
    auto state = std::make_shared<rtc::RtcStartState>();
    // With no recorder, or with one of another type, the cast gives null and the state keeps its
    // default start_attempt.
    if (auto* events = dynamic_cast<const EngineClientEvents*>(admission->client_events.get()))
        state->start_attempt = events->events();
    rtc_starts_.emplace_back(admission, state);
    return state;
}

engine::Task<Result<std::unique_ptr<engine::MeetingTransport>>> ManagedAccount::create_rtc_meeting(
    ManagedRequest request, std::shared_ptr<AdmissionHold> hold) {
    // The plan and the admission are both dereferenced or used as a key below, so a request
    // without them is refused before anything is built.
    if (!rtc_ || !request.plan || !request.admission) {
        co_return Err(meeting_failure(Error(ErrorCode::RtcState)));
    }
    const auto& plan = *request.plan;
    rtc::MeetingStart start{.account = client_,
                            .provider = request.kind,
                            .voices = request.config,
                            .node_preference = request.node_preference,
                            .requested = request.direction,
                            .start_state = rtc_start_state(request.admission),
                            .monitor = request.monitor,
                            .own_admission = std::move(hold)};
    // All directions the plan asks for are listed, not just the one this request is for, so one
    // meeting can serve both. Speak comes first; a direction that was not requested is skipped.
    for (const auto direction : {api::Direction::Speak, api::Direction::Listen}) {
        const auto d = api::index(direction);
        if (!plan.requested_directions[d]) continue;
        const auto& languages = plan.requests[d];
        start.wanted_directions.push_back({direction, languages.target_language, languages.source_language, languages.mixed_zh_en, 0,
                               plan.queues[d]});
    }
    auto meeting = rtc::start_meeting(std::move(start), *rtc_);
    // The engine takes a failed start by the text it travels as.
    if (!meeting) co_return Err(meeting_failure(meeting.error()));
    co_return std::move(*meeting);
}

engine::Task<Result<std::unique_ptr<engine::MeetingTransport>>> ManagedAccount::create_managed_transport(
    ManagedRequest request) {
    std::shared_ptr<AdmissionHold> hold;
    {
        std::lock_guard lock(mutex_);
        // Taking the hold out and erasing its entry under one lock gives it to exactly one caller;
        // another call for the same kind finds nothing until select_node has run again. The block
        // ends the lock before the first co_await.
        if (auto it = chosen_.find(static_cast<std::uint8_t>(request.kind)); it != chosen_.end()) {
            hold = std::move(it->second);
            chosen_.erase(it);
        }
    }
    // A meeting's second direction finds the node choice taken by the first: the meeting in
    // the start's slot is all it needs.
    if (request.node.rtc) co_return co_await create_rtc_meeting(std::move(request), std::move(hold));
    // Unlike an RTC meeting, a relay cannot go on without its own hold. One released in the
    // meantime, by a stop or a failed start, counts as missing, and the engine sees a stopped
    // session.
    if (!hold || hold->released()) co_return Err(ErrorCode::SessionStopped, "翻译已停止");
    if (!request.config.managed_route) co_return Err(ErrorCode::ManagedRouteMissing, "托管翻译配置缺失");
    auto admission = hold->admission();
    const ClientEvents* no_events = nullptr;
    auto prepared = co_await prepare_relay_route(client_, admission, *request.config.managed_route, no_events);
    // From here an early return also drops the local hold, so a failed preparation or provider
    // build does not keep the share.
    if (!prepared) co_return Err(coded_failure(prepared.error()));
    auto provider = providers::runtime::build_provider(request.kind, request.keys, request.config);
    if (!provider) co_return Err(Error(provider.error().code, provider.error().to_string()));
    // The transport takes over both the provider and the hold, and from then on its stop_now or
    // its failed start releases the share.
    co_return std::unique_ptr<engine::MeetingTransport>(
        std::make_unique<RelayTransport>(std::move(provider).value(), std::move(hold), client_));
}

// The unnamed bool is the interface's personal flag, which has no effect here: the check is
// started either way.
void ManagedAccount::spawn_meeting_account_check(const engine::Executor& executor, bool,
                                                 audio::GenerationCell counter, std::uint64_t generation,
                                                 engine::StopSignal stop, std::function<void(std::string)> report_failure) {
    // The fields are filled by position, so their order must follow the declaration of
    // MeetingCheck. The callback ignores the generation it is given and passes on only the detail,
    // and an empty report_failure is tolerated.
    MeetingCheck check{client_, std::make_shared<StopFlag>(), std::move(counter), generation,
                       [report = std::move(report_failure)](std::uint64_t, std::string detail) {
                           if (report) report(std::move(detail));
                       },
                       meeting_check_period_};
    // Copied before check is moved into its task below. Both tasks then share one flag: the first
    // sets it from the engine's signal, the second watches it.
    auto flag = check.stop;
    engine::spawn(executor, follow_engine_stop(std::move(stop), flag));
    engine::spawn(executor, meeting_account_check(std::move(check)));
}

}  // namespace vokari::account
