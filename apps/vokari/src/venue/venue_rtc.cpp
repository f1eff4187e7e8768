// First: it quiets GCC's false alarms about Asio's coroutine frames before Asio is seen.
#include "vokari/engine/async.hpp"

#include "venue/venue_rtc.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "devices/sdk_device_owner.hpp"
#include "rtc_meeting/rtc_meeting.hpp"
#include "session/rtc_route.hpp"
#include "rtc_meeting/rtc_installation.hpp"
#include "vokari/account/managed_route.hpp"
#include "vokari/account/node_selection.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/core/log.hpp"
#include "vokari/rtc_desktop/sdk_audio.hpp"

namespace vokari::venue {

namespace rtc = account::rtc;

namespace {

// Read from the stored installation at the moment a route is made. With nothing stored, or with
// its flag off, the answer is false and device_owner() then gives none.
bool sdk_device_mode() {
    const auto installation = startup::stored_installation();
    return installation && installation->sdk_audio_devices;
}

}  // namespace

// The session id is made once here and shared by the meetings of this route, so a new route, and
// with it a new run, gets a new id.
VenueRtcRoute::VenueRtcRoute(Parts parts) : parts_(std::move(parts)), venue_session_id_(account::new_idempotency_key()) {}

// Takes a share of the run's admission, starts the meeting with it, and keeps the meeting's shared
// state so that stop_meetings can reach it while the caller owns the transport. With no admission
// in the parts the share stays null and the meeting is still attempted.
Result<engine::TransportPtr, Error> VenueRtcRoute::meeting(const std::string& target_language,
                                                                        const std::string& source_language,
                                                                        std::shared_ptr<audio::PlaybackQueue> link) {
    std::shared_ptr<account::AdmissionHold> share;
    if (parts_.admission) {
        // A hold already released means that the run is stopping, so joining is not tried. That
        // case and a refused join both end as SessionStopped.
        if (parts_.admission->released() || !account::join_admission(*parts_.admission->admission())) {
            return rtc::meeting_error(ErrorCode::SessionStopped);
        }
        share = std::make_shared<account::AdmissionHold>(parts_.admission->admission());
    }
    rtc::MeetingDirectionRequest wanted;
    wanted.target_language = target_language;
    // An empty source language is left unset instead of being sent as an empty code; the runner's
    // plan uses the empty string for "auto".
    if (!source_language.empty()) wanted.source_language = source_language;
    wanted.link = std::move(link);
    if (!parts_.installation) return rtc::meeting_error(ErrorCode::RtcNotConfigured);
    auto made = rtc::start_venue_meeting(parts_.account, parts_.provider, parts_.voices, std::move(share),
                                         venue_session_id_, std::move(wanted), parts_.start_attempt,
                                         *parts_.installation);
    if (!made) return Err(std::move(made).error());
    // Just an RtcMeeting has the shared state that stop_meetings needs; another kind of transport
    // is returned without being recorded.
    if (auto* handle = dynamic_cast<rtc::RtcMeeting*>(made->get())) {
        std::lock_guard lock(mutex_);
        meetings_.push_back(handle->shared());
    }
    return std::move(made).value();
}

Result<void, Error> VenueRtcRoute::take_devices() const {
    auto taken = parts_.owner.call(rtc_desktop::sdk_command::stop_sdk_audio());
    if (!taken) return Err(std::move(taken).error());
    return {};
}

// The reason for a failure is logged on a line of its own first; the hardware_restored line
// follows in both outcomes, so a reader of the log can wait for it.
bool VenueRtcRoute::restore_devices() const {
    auto restored = parts_.owner.call(rtc_desktop::sdk_command::restore_venue_hardware());
    if (!restored) log::err("VOKARI_RTC_VENUE restore failed: " + rtc_desktop::reply_text(restored.error()));
    log::err(std::string("VOKARI_RTC_VENUE hardware_restored=") + (restored ? "true" : "false"));
    return restored.has_value();
}

std::shared_ptr<devices::RtcAudioOwner> VenueRtcRoute::device_owner() const {
    if (!parts_.sdk_devices) return nullptr;
    return std::make_shared<devices::SdkDeviceOwner>(parts_.owner, nullptr);
}

// The list is swapped out under the lock and worked through after it, so meeting() is not held up
// by the stops, and a second call finds no meeting to stop twice. Each meeting gives up its share
// of the admission before it is stopped.
void VenueRtcRoute::stop_meetings() {
    std::vector<std::shared_ptr<rtc::MeetingShared>> meetings;
    {
        std::lock_guard lock(mutex_);
        meetings.swap(meetings_);
    }
    for (const auto& m : meetings) {
        if (m->admission) m->admission->release();
        rtc::stop_meeting_now(m);
    }
}

namespace {

// The account's refusal of a run, as the run fails with it: the account's code (the service's own,
// as its answer read), and the words after it.
Error refused_by_account(const Error& failure) {
    // A failure without a subject gets the account's wording for it; one with a subject keeps its
    // own message. The subject is copied separately because the constructor takes only the code
    // and the words.
    Error out(failure.code, failure.subject.empty() ? account::failure_words(failure) : failure.message);
    out.subject = failure.subject;
    return out;
}

}  // namespace

VenueRouteChoice service_route_choice(std::function<std::optional<account::AccountClient>()> account,
                                      std::shared_ptr<const rtc::RtcInstallationAccess> installation) {
    return [account = std::move(account), installation = std::move(installation)](
               engine::ProviderKind kind, const providers::ProviderSessionConfig& voices, api::NodePreference node_preference,
               std::optional<account::ClientEvents> start_attempt) -> Result<VenueServiceRoute, Error> {
        auto client = account ? account() : std::nullopt;
        // Without an account client this is a success with an empty route, not an error: the run
        // keeps the relay record it was planned with.
        if (!client) return VenueServiceRoute{};
        const bool rtc_capable = account::rtc_capable_start(kind, installation != nullptr);
        auto hold = account::acquire_start_admission(*client, kind, api::SessionMode::Venue,
                                                     node_preference, rtc_capable);
        if (!hold) return Err(refused_by_account(hold.error()));
        // Shared from here on: the RTC route or the relay route takes the hold with it, and a
        // refusal on the way drops it on return.
        auto shared = std::make_shared<account::AdmissionHold>(std::move(*hold));
        boost::asio::io_context io;
        auto probing = boost::asio::co_spawn(io, account::probe_service_nodes(*client, shared->admission()),
                                             boost::asio::use_future);
        // The context belongs to this call, so run() works through the probe on the calling thread
        // and returns when it is done; get() then has its result ready.
        io.run();
        auto node = probing.get();
        if (!node) return Err(refused_by_account(node.error()));
        // use_rtc is read after the probe, not before, because the choice depends on the node.
        // Provider and installation being fit for RTC is not enough: with use_rtc false the run
        // goes on to the relay below.
        if (rtc_capable && shared->admission()->use_rtc.load()) {
            auto owner = installation->owner
                             ? installation->owner()
                             : Result<rtc_desktop::RtcOwner, Error>(Err(Error(ErrorCode::RtcNotConfigured)));
            if (!owner) return Err(std::move(owner).error());
            VenueServiceRoute route;
            // Parts is filled by position, so the values must follow the order of its fields. The
            // client and the voices are copied, as the route outlives this call.
            route.rtc = std::make_shared<VenueRtcRoute>(
                VenueRtcRoute::Parts{*client, installation, std::move(*owner), kind, voices, std::move(shared),
                                     std::move(start_attempt), sdk_device_mode()});
            return route;
        }
        // The relay of the node chosen above, as a meeting's relay start builds it.
        providers::ManagedRoute relay = voices.managed_route.value_or(
            providers::ManagedRoute{std::string(), std::string(), std::nullopt, api::SessionMode::Venue, api::Direction::Speak});
        const account::ClientEvents* no_events = nullptr;
        // A context that ran out of work counts as stopped. Without the restart the second run()
        // would return at once and preparing.get() would wait forever.
        io.restart();
        auto preparing = boost::asio::co_spawn(
            io, account::prepare_relay_route(*client, shared->admission(), relay, no_events), boost::asio::use_future);
        io.run();
        if (auto prepared = preparing.get(); !prepared) {
            return Err(refused_by_account(prepared.error()));
        }
        // The hold goes along with the relay, so the admission lasts as long as the run keeps the
        // route.
        return VenueServiceRoute{nullptr, std::move(relay), std::move(shared)};
    };
}

}  // namespace vokari::venue
