/*
 * Lets the directions of a meeting run as separate transports over one shared state. The first
 * start_meeting creates that state in the start's slot and later ones join it if they ask for the
 * same thing; a venue meeting gets a state of its own. Starting a transport registers its event
 * sender and then waits for the preparation, which runs once and whose result, good or bad, serves
 * every direction. Stopping or destroying one transport ends the whole meeting, except when its
 * direction was already marked unavailable.
 */
#include "rtc_meeting/rtc_meeting.hpp"

#include <algorithm>

#include "rtc_meeting/input_queue.hpp"
#include "rtc_meeting/media_preparation.hpp"
#include "rtc_meeting/run_preparation.hpp"
#include "vokari/account/requests.hpp"

namespace vokari::account::rtc {
namespace {

namespace asio = boost::asio;
using MeetingResult = Result<engine::TransportPtr, Error>;

// The most directions start_meeting accepts for one meeting.
constexpr std::uint8_t kDirectionBits = 2;

void release_admission(MeetingShared& meeting) {
    if (meeting.admission) meeting.admission->release();
}

bool same_direction(const MeetingDirection& a, const MeetingDirection& b) {
    return a.direction == b.direction && a.option == b.option && a.source_language == b.source_language &&
           a.target_language == b.target_language && a.auto_zh_en == b.auto_zh_en && a.link == b.link;
}

MeetingStopContext stop_context(const std::shared_ptr<MeetingShared>& meeting) {
    std::optional<boost::asio::any_io_executor> executor;
    {
        // The executor is written by the first start_direction, possibly while another thread is
        // stopping the meeting, so it is copied under its mutex.
        std::lock_guard lock(meeting->executor_mutex);
        executor = meeting->executor;
    }
    // Captures copies of the account and the identity, not the meeting. It gives nothing once the
    // account no longer matches that identity, and the stop then uses the token stored with the
    // run.
    auto current_token = [account = meeting->account, identity = meeting->identity]() -> std::optional<std::string> {
        if (!ensure_identity_current(account, identity)) return std::nullopt;
        return valid_access_token(account);
    };
    // closed and run are plain pointers into the meeting. They hold because stop_meeting uses them
    // before it returns and passes neither to the tasks it spawns.
    return MeetingStopContext{.closed = meeting->closed.get(),
                              .run = &meeting->run,
                              .meeting_key = meeting->meeting_key,
                              .http = meeting->account.http(),
                              .account_base = meeting->account.base(),
                              .current_token = std::move(current_token),
                              .executor = std::move(executor)};
}

// The shared start logic of meetings and venue meetings; the admission is released on failure.
Result<std::shared_ptr<MeetingShared>, Error> new_meeting(const AccountClient& account, api::ProviderKind provider,
                                                                const providers::ProviderSessionConfig& voices,
                                                                std::vector<MeetingDirectionRequest> wanted_directions,
                                                                std::shared_ptr<audio::SpeakMonitor> monitor,
                                                                std::shared_ptr<AdmissionHold> admission,
                                                                const RtcInstallationAccess& installation) {
    auto release = [&] {
        if (admission) admission->release();
    };
    if (wanted_directions.empty()) {
        release();
        return meeting_error(ErrorCode::RtcDirectionScope);
    }
    // The voice is resolved once for the whole meeting from this flag, so all directions must
    // agree on it.
    const bool auto_zh_en = wanted_directions.front().auto_zh_en;
    if (std::any_of(wanted_directions.begin(), wanted_directions.end(), [&](const auto& s) { return s.auto_zh_en != auto_zh_en; })) {
        release();
        return meeting_error(ErrorCode::RtcStartScopeChanged);
    }
    auto identity = signed_in_identity(account);
    if (!identity) {
        release();
        return passed_error(account::failure_in_words(identity.error()));
    }
    if (!installation.owner) {
        release();
        return meeting_error(ErrorCode::RtcNotConfigured);
    }
    auto owner = installation.owner();
    if (!owner) {
        release();
        return owner_error(owner.error());
    }
    auto voice = resolve_rtc_voice(provider, voices, auto_zh_en);
    if (!voice) {
        release();
        return Err(std::move(voice).error());
    }
    auto meeting = std::make_shared<MeetingShared>(account, std::move(*identity));
    meeting->directions = std::move(wanted_directions);
    meeting->meeting_key = new_idempotency_key();
    meeting->voice = std::move(*voice);
    meeting->owner.emplace(std::move(*owner));
    // The admission moves into the meeting only after the last check that can fail; until then
    // release() still has it to give back.
    meeting->admission = std::move(admission);
    meeting->monitor = std::move(monitor);
    meeting->provider = provider;
    meeting->installation_app_id = installation.app_id;
    meeting->query_client = account.http().options();
#ifdef VOKARI_TEST_SEAMS
    meeting->node = installation.node;
#endif
    return meeting;
}

// Both halves of the preparation, once per meeting.
Task<Result<void, Error>> prepare_meeting(std::shared_ptr<MeetingShared> meeting) {
    RunPreparation run{meeting->provider,         meeting->voice,          meeting->venue_session_id,
                       meeting->admission,        meeting->start_attempt,  meeting->installation_app_id,
                       meeting->query_client};
#ifdef VOKARI_TEST_SEAMS
    run.node = meeting->node;
#endif
    auto prepared = co_await prepare_run(*meeting, std::move(run));
    if (!prepared) co_return Err(std::move(prepared).error());
    // The callback holds a share of the meeting, so the meeting lives at least as long as the
    // callback is kept.
    std::function<void()> stop = [meeting] { stop_meeting_now(meeting); };
    co_return co_await prepare_media(meeting, std::move(*prepared), std::move(stop));
}

// The meeting's preparation result: computed by the first start that gets the lock, read by the
// others.
Task<Result<void, Error>> prepared(std::shared_ptr<MeetingShared> meeting) {
    {
        // Two locks with different jobs: this mutex guards the stored result and is not held
        // across a co_await, while preparation_lock below is awaited and held for the whole
        // preparation.
        std::lock_guard lock(meeting->preparation_mutex);
        if (meeting->preparation) co_return *meeting->preparation;
    }
    auto guard = co_await meeting->preparation_lock->lock();
    {
        // Looked at again because the wait may have been for the other direction's preparation. If
        // speak and listen start together, one prepares while the other waits above, and the
        // second then returns the first one's result here.
        std::lock_guard lock(meeting->preparation_mutex);
        if (meeting->preparation) co_return *meeting->preparation;
    }
    auto outcome = co_await prepare_meeting(meeting);
    Result<void, Error> result;
    // A preparation that succeeded after the meeting was closed counts as cancelled. Stopping
    // again is needed even then: the earlier stop took only what the run held at that moment, and
    // this one takes anything added since.
    if (!outcome || meeting->closed->load()) {
        release_admission(*meeting);
        stop_meeting_now(meeting);
        result = Err(outcome ? Error(ErrorCode::StartCancelled) : outcome.error());
    }
    std::lock_guard lock(meeting->preparation_mutex);
    // A failure is stored like a success, so the other direction gets the same error and the
    // preparation is not tried a second time.
    meeting->preparation = result;
    co_return result;
}

providers::ProviderStatus status_of(const Result<void, Error>& outcome) {
    if (!outcome) return Err(error_text(outcome.error()));
    return {};
}

}  // namespace

// The meeting's failure as the engine takes it: its words, with the code it was raised with, so
// that the window's text and the reports decide on the code (a refusal is no network trouble).
// A step of the meeting's own, words from outside with no code, or the account's failures only
// its screens tell apart, failed before reaching the service: a text error, as a start's own check.
providers::ProviderError error_text(const Error& failure) {
    using providers::ProviderError;
    const Error words = meeting_words(failure);
    if (meeting_step_code(failure.code) || account_words_code(failure.code)) return providers::passed_text(words);
    // Only codes that neither earlier test matched, that are not None and that step_code does not
    // claim are passed on as coded messages. The rest fall through to plain text.
    if (failure.code != ErrorCode::None && !step_code(failure.code)) {
        ProviderError entered = providers::passed_message(words);
        // A direction the meeting marked unavailable lost its link, whichever path finds it first
        // (its notice or a send): the other direction goes on.
        entered.link_broken =
            failure.code == ErrorCode::RtcSpeakUnavailable || failure.code == ErrorCode::RtcListenUnavailable;
        return entered;
    }
    // Words from outside with no code of ours: what they say decides nothing.
    return ProviderError::text_error(words.message);
}

engine::SessionAudioFormat meeting_audio_format() {
    return engine::SessionAudioFormat{std::chrono::milliseconds(10), 16000, 3000, false};
}

void stop_meeting_now(const std::shared_ptr<MeetingShared>& meeting) { stop_meeting(stop_context(meeting)); }

// Creates the start's meeting or joins the one already there, and returns a transport for the
// requested direction. Nothing is prepared yet; that waits for start_direction.
MeetingResult start_meeting(MeetingStart start, const RtcInstallationAccess& installation) {
    auto refuse_own = [&] {
        if (start.own_admission) start.own_admission->release();
    };
    if (!start.start_state) {
        refuse_own();
        return meeting_error(ErrorCode::RtcStartAdmissionMissing);
    }
    const auto& wanted_directions = start.wanted_directions;
    // The list must hold one or two directions, include the requested one and name none twice.
    // Speak with listen passes for either request, speak twice is refused, and speak alone is
    // refused when listen is requested. The code below relies on this when it reads front().
    bool scope_ok = !wanted_directions.empty() && wanted_directions.size() <= kDirectionBits;
    scope_ok = scope_ok && std::any_of(wanted_directions.begin(), wanted_directions.end(), [&](const auto& s) { return s.direction == start.requested; });
    scope_ok = scope_ok && !(wanted_directions.size() == 2 && wanted_directions[0].direction == wanted_directions[1].direction);
    if (!scope_ok) {
        refuse_own();
        return meeting_error(ErrorCode::RtcDirectionScope);
    }
    // Held until the function returns, so of two directions starting at once the second finds the
    // meeting that the first one stored. If the creation fails the slot stays empty, and the next
    // start tries again.
    auto slot = start.start_state->meeting.lock();
    if (slot.poisoned()) {
        refuse_own();
        return meeting_error(ErrorCode::RtcState);
    }
    if (!*slot) {
        std::shared_ptr<AdmissionHold> admission;
        if (start.own_admission) {
            // A hold already released means that this start was stopped meanwhile, so no meeting
            // is created for it.
            if (start.own_admission->released()) return meeting_error(ErrorCode::SessionStopped);
            // Its own share of the same record: the transport keeps releasing its own.
            if (!join_admission(*start.own_admission->admission())) return meeting_error(ErrorCode::SessionStopped);
            admission = std::make_shared<AdmissionHold>(start.own_admission->admission());
        } else {
            auto requested = acquire_start_admission(start.account, start.provider,
                                                     api::SessionMode::Meeting, start.node_preference, true);
            if (!requested) return passed_error(account::coded_failure(requested.error()));
            admission = std::make_shared<AdmissionHold>(std::move(*requested));
        }
        auto made = new_meeting(start.account, start.provider, start.voices, wanted_directions, start.monitor, std::move(admission),
                                installation);
        if (!made) return Err(std::move(made).error());
        (*made)->start_attempt = start.start_state->start_attempt;
        *slot = std::move(*made);
    }
    const auto& meeting = **slot;
    bool same = meeting.provider == start.provider && meeting.monitor == start.monitor &&
                meeting.directions.size() == wanted_directions.size();
    if (same) {
        // The voice settings may differ between two starts, so the voice is resolved again and
        // compared with the one the meeting was created with.
        auto voice = resolve_rtc_voice(start.provider, start.voices, wanted_directions.front().auto_zh_en);
        if (!voice) return Err(std::move(voice).error());
        same = *voice == meeting.voice;
    }
    for (const auto& wanted : wanted_directions) {
        // Searching one way is enough: the sizes are equal and the wanted directions differ from
        // each other, so each of them matches a different stored one.
        same = same && std::any_of(meeting.directions.begin(), meeting.directions.end(),
                                   [&](const auto& d) { return same_direction(d, wanted); });
    }
    if (!same) return meeting_error(ErrorCode::RtcStartScopeChanged);
    return engine::TransportPtr(std::make_unique<RtcMeeting>(*slot, start.requested));
}

MeetingResult start_venue_meeting(AccountClient account, api::ProviderKind provider, const providers::ProviderSessionConfig& voices,
                                  std::shared_ptr<AdmissionHold> venue_admission, std::string venue_session_id,
                                  MeetingDirectionRequest wanted, std::optional<ClientEvents> start_attempt,
                                  const RtcInstallationAccess& installation) {
    // Whatever direction the request carried, a venue meeting only speaks. It has no start state
    // to share, so each call creates a meeting of its own.
    wanted.direction = api::Direction::Speak;
    std::vector<MeetingDirectionRequest> wanted_directions{std::move(wanted)};
    auto made = new_meeting(account, provider, voices, std::move(wanted_directions), nullptr, std::move(venue_admission), installation);
    if (!made) return Err(std::move(made).error());
    (*made)->venue = true;
    (*made)->venue_session_id = std::move(venue_session_id);
    (*made)->start_attempt = std::move(start_attempt);
    return engine::TransportPtr(std::make_unique<RtcMeeting>(std::move(*made), api::Direction::Speak));
}

// A transport that is dropped without a stop still ends its meeting.
RtcMeeting::~RtcMeeting() { stop_now(); }

engine::Task<providers::ProviderResult<engine::SessionAudioFormat>> RtcMeeting::start_direction(
    providers::ProviderStartRequest request, providers::EventSender events) {
    auto meeting = meeting_;
    if (started_ || meeting->closed->load()) co_return Err(error_text(Error(ErrorCode::StartCancelled)));
    // The request must repeat the languages and the mixed setting that this direction was created
    // with. A mismatch returns before started_ is set, so the transport can still be started with
    // the right ones.
    const auto found = std::find_if(meeting->directions.begin(), meeting->directions.end(), [&](const auto& d) {
        return d.direction == direction_ && d.source_language == request.source_language &&
               d.target_language == request.target_language && d.auto_zh_en == request.mixed_zh_en;
    });
    if (found == meeting->directions.end()) co_return Err(error_text(Error(ErrorCode::RtcStartScopeChanged)));
    started_ = true;
    {
        auto outputs = meeting->outputs.lock();
        if (outputs.poisoned()) co_return Err(error_text(Error(ErrorCode::RtcState)));
        auto& slot = (*outputs)[api::index(direction_)];
        // start_meeting can hand out two transports for the same direction; the second one to
        // start is refused here, and the first keeps its event sender. The block ends before the
        // preparation, so the lock is not held while waiting for it.
        if (slot) co_return Err(error_text(Error(ErrorCode::RtcDirectionAlreadyStarted)));
        slot = std::move(events);
    }
    {
        const auto executor = co_await asio::this_coro::executor;
        std::lock_guard lock(meeting->executor_mutex);
        // The first start's executor is kept for the whole meeting. It has to be set before the
        // preparation, because a preparation that fails stops the meeting, and without an executor
        // that stop starts no task.
        if (!meeting->executor) meeting->executor = executor;
    }
    // Index 0 sets mask 1 and index 1 sets mask 2, so with both directions requested the value is
    // 3. The atomic or keeps the bit of a start running at the same time.
    meeting->requested.fetch_or(std::uint8_t(1u << api::index(direction_)));

    auto outcome = co_await prepared(meeting);
    if (!outcome) co_return Err(error_text(outcome.error()));
    // The preparation's result is shared, but a direction can be gone while the other one works;
    // only the start of the missing direction fails.
    if (marked_unavailable(*meeting, direction_)) co_return Err(error_text(Error(unavailable_code(direction_))));
    co_return meeting_audio_format();
}

providers::ProviderStatus RtcMeeting::try_send(providers::PcmPacket packet) {
    return status_of(try_send_input(*meeting_, direction_, std::move(packet)));
}

engine::Task<providers::ProviderStatus> RtcMeeting::send(providers::PcmPacket packet) {
    // The coroutine keeps its own share, so the meeting stays alive while the packet waits to be
    // taken.
    auto meeting = meeting_;
    auto sent = co_await send_input(std::move(meeting), direction_, std::move(packet));
    co_return status_of(std::move(sent));
}

void RtcMeeting::stop_now() {
    // A direction that is already gone must not take the other one with it: if listen was marked
    // unavailable, dropping its transport leaves speak running, and the admission stays held until
    // speak stops.
    if (marked_unavailable(*meeting_, direction_)) return;
    release_admission(*meeting_);
    stop_meeting_now(meeting_);
}

}  // namespace vokari::account::rtc
