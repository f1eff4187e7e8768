#include "rtc_meeting/run_preparation.hpp"

#include <algorithm>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "rtc_meeting/creation_loop.hpp"
#include "rtc_meeting/stop_confirmation.hpp"
#include "vokari/account/client_ops.hpp"
#include "vokari/account/managed_route.hpp"
#include "vokari/account/money.hpp"
#include "vokari/account/requests.hpp"

namespace vokari::account::rtc {
namespace {

namespace asio = boost::asio;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kDirectionsLimit = std::chrono::seconds(8);
constexpr auto kPreviousStopsLimit = std::chrono::seconds(15);
constexpr auto kReadinessBudget = std::chrono::seconds(60);
constexpr auto kRequestedPoll = std::chrono::milliseconds(20);

api::VoiceChoice voice_choice(const std::optional<std::string>& name) {
    if (!name) return {api::VoiceChoice::Input{}};
    return {api::VoiceChoice::Builtin{*name}};
}

api::ProviderOptions provider_options(const RtcVoice& voice) {
    if (const auto* doubao = std::get_if<RtcVoice::Doubao>(&voice.value))
        return {api::ProviderOptions::Doubao{voice_choice(doubao->speaker), doubao->auto_zh_en}};
    return {api::ProviderOptions::Qwen{voice_choice(std::get<RtcVoice::Qwen>(voice.value).voice)}};
}

bool same_app_id(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

Task<Result<void, Error>> wait_previous_stops_within(std::shared_ptr<const std::atomic<bool>> closed) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer limit(co_await asio::this_coro::executor, SteadyClock::now() + kPreviousStopsLimit);
    auto raced = co_await (wait_previous_stops(std::move(closed)) || limit.async_wait(asio::use_awaitable));
    if (raced.index() != 0) co_return meeting_error(ErrorCode::RtcPreviousStopTimeout);
    co_return std::move(std::get<0>(raced));
}

// The price version of the provider, or the step's error.
Result<std::string, Error> price_version(const MeetingShared& meeting, api::ProviderKind provider) {
    std::optional<Price> price;
    {
        auto state = meeting.account.state().lock();
        if (state.poisoned() || !state->profile || state->logged_out) return meeting_error(ErrorCode::RtcAccountUnavailable);
        price = rtc_price(*state->profile, provider);
    }
    if (!price) return meeting_error(ErrorCode::RtcPriceUnavailable);
    return price->version;
}

}  // namespace

Result<void, Error> check_start_valid(const MeetingShared& meeting) {
    if (meeting.closed->load()) return meeting_error(ErrorCode::StartCancelled);
    auto current = ensure_identity_current(meeting.account, meeting.identity);
    if (!current) return passed_error(account::failure_in_words(current.error()));
    return {};
}

Result<api::CreateRequest, Error> build_create_request(const MeetingShared& meeting, const RunPreparation& run,
                                                              std::string price_version) {
    api::CreateRequest request;
    if (run.provider == api::ProviderKind::Doubao) {
        request.provider = "doubao";
    } else if (run.provider == api::ProviderKind::Qwen) {
        request.provider = "qwen";
    } else {
        return meeting_error(ErrorCode::RtcProviderUnsupported);
    }
    request.create_id = new_idempotency_key();
    request.client_instance_id = new_idempotency_key();
    request.price_version = std::move(price_version);
    request.options = provider_options(run.voice);
    if (run.venue_session_id) {
        if (!api::validate_opaque_id(*run.venue_session_id)) return meeting_error(ErrorCode::RtcVenueSessionId);
        request.venue_session_id = run.venue_session_id;
    }
    for (const auto& direction : meeting.directions) {
        if (!direction.source_language && !run.venue_session_id) return meeting_error(ErrorCode::RtcSourceLanguage);
        request.directions.push_back(
            {direction.direction, direction.source_language.value_or("auto"), direction.target_language});
    }
    return request;
}

Task<Result<void, Error>> wait_directions(const MeetingShared& meeting) {
    std::uint8_t mask = 0;
    for (const auto& direction : meeting.directions) mask |= std::uint8_t(1u << api::index(direction.direction));
    const Instant deadline = SteadyClock::now() + kDirectionsLimit;
    while (meeting.requested.load() != mask) {
        if (meeting.closed->load()) co_return meeting_error(ErrorCode::StartCancelled);
        const auto now = SteadyClock::now();
        if (now >= deadline) co_return meeting_error(ErrorCode::RtcOtherDirectionNotReady);
        const Instant next_look = std::min(now + kRequestedPoll, deadline);
        co_await pause_until(next_look);
    }
    if (meeting.closed->load()) co_return meeting_error(ErrorCode::StartCancelled);
    co_return Result<void, Error>{};
}

Task<Result<PreparedRun, Error>> prepare_run(MeetingShared& meeting, RunPreparation run) {
    auto directions = co_await wait_directions(meeting);
    if (!directions) co_return Err(std::move(directions).error());
    auto stops = co_await wait_previous_stops_within(meeting.closed);
    if (!stops) co_return Err(std::move(stops).error());
    auto current = ensure_identity_current(meeting.account, meeting.identity);
    if (!current) co_return passed_error(account::failure_in_words(current.error()));
    if (!run.admission) co_return meeting_error(ErrorCode::StartCancelled);
    Result<Url> node = Fail(ErrorCode::None);  // none yet: the node choice below gives it
#ifdef VOKARI_TEST_SEAMS
    if (run.node) node = *run.node;
#endif
    if (!node) node = co_await select_rtc_node(meeting.account, *run.admission);
    if (!node) co_return passed_error(account::failure_in_words(node.error()));
    auto token = co_await refresh_session(meeting.account);
    if (!token) co_return passed_error(account::failure_in_words(token.error()));
    auto version = price_version(meeting, run.provider);
    if (!version) co_return Err(std::move(version).error());
    auto request = build_create_request(meeting, run, std::move(*version));
    if (!request) co_return Err(std::move(request).error());

    const Instant started_at = SteadyClock::now();
    {
        auto held = meeting.run.lock();
        if (held.poisoned()) co_return meeting_error(ErrorCode::RtcState);
        held->access_token = *token;
        held->endpoint = *node;
        held->pending_creation =
            CreationInFlight{*node, api::CreationQuery{1, request->create_id, request->client_instance_id}, started_at};
    }
    CreationInputs creation{*node,
                            meeting.account.http(),
                            *token,
                            *request,
                            started_at,
                            meeting.closed,
                            [&meeting] { return ensure_identity_current(meeting.account, meeting.identity); },
                            run.start_attempt ? &*run.start_attempt : nullptr};
    CreationProgress progress;
    auto created = co_await create_run(creation, progress);
    {
        auto held = meeting.run.lock();
        if (held.poisoned()) co_return meeting_error(ErrorCode::RtcState);
        if (progress.run_identity) held->run_identity = progress.run_identity;
        if (created) held->run_identity = created->identity;
        if (!progress.pending) held->pending_creation.reset();
    }
    if (!created) co_return Err(std::move(created).error());

    if (!run.installation_app_id || !same_app_id(created->app_id, *run.installation_app_id))
        co_return meeting_error(ErrorCode::RtcAppIdMismatch);
    if (auto valid = check_start_valid(meeting); !valid) co_return Err(std::move(valid).error());

    ControlOpening opening{*node, created->identity, *token, started_at, run.query_client};
    auto control = co_await open_control(std::move(opening));
    if (!control) co_return Err(std::move(control).error());
    {
        auto held = meeting.run.lock();
        if (held.poisoned()) co_return meeting_error(ErrorCode::RtcState);
        held->control = control->link;
        held->commands = control->commands;
    }
    const Instant readiness_deadline = started_at + kReadinessBudget;
    auto lease = co_await wait_lease_renewed(*control, readiness_deadline);
    if (!lease) co_return Err(std::move(lease).error());
    co_return PreparedRun{std::move(*created), std::move(*control), std::move(*lease), started_at, std::move(*token),
                          std::move(*node)};
}

}  // namespace vokari::account::rtc
