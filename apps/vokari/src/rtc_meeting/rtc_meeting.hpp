#pragma once
// A managed RTC meeting as the engine and the venue see it: one shared meeting record per run,
// and one handle per started direction that implements the engine's meeting transport. The
// first direction to start runs the meeting's preparation for all of its directions; dropping
// or stopping a handle stops the meeting.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rtc_meeting/meeting_shared.hpp"
#include "vokari/engine/meeting_transport.hpp"
#include "vokari/providers/provider_error.hpp"

namespace vokari::account::rtc {

// One direction as the caller asks for it.
using MeetingDirectionRequest = MeetingDirection;

// What meetings take from the program's RTC installation.
struct RtcInstallationAccess {
    // The owner a new meeting joins its slots on (the shared one in SDK-device mode).
    std::function<Result<rtc_desktop::RtcOwner, Error>()> owner;
    std::optional<std::string> app_id;  // the installation's; a created run must name the same
#ifdef VOKARI_TEST_SEAMS
    // The node the meetings run on instead of the one the service's node choice gives.
    std::optional<Url> node;
#endif
};

// A transport's current meeting, shared by the starts of that meeting's directions.
struct RtcStartState {
    PoisonMutex<std::shared_ptr<MeetingShared>> meeting;
    std::optional<ClientEvents> start_attempt;
};

// The engine's error value of a meeting failure, in the text the failure travels as, with its code.
providers::ProviderError error_text(const Error& failure);

// What a direction start's success carries: 10 ms packets of 16 kHz, without keep-alive.
engine::SessionAudioFormat meeting_audio_format();

struct MeetingStart {
    AccountClient account;
    api::ProviderKind provider = api::ProviderKind::Doubao;
    providers::ProviderSessionConfig voices;
    api::NodePreference node_preference = api::NodePreference::Auto;  // for an admission requested here
    api::Direction requested = api::Direction::Speak;
    std::vector<MeetingDirectionRequest> wanted_directions;
    std::shared_ptr<RtcStartState> start_state;
    std::shared_ptr<audio::SpeakMonitor> monitor;
    std::shared_ptr<AdmissionHold> own_admission;  // the transport's, when it has one
};

// A handle on the transport's meeting for the requested direction: the one in its slot when the
// start asks for the same meeting, else a new one. StartAdmissionMissing, DirectionScope,
// StartScopeChanged, State, Stopped, or the account's, the owner's and the voice's failures.
Result<engine::TransportPtr, Error> start_meeting(MeetingStart start, const RtcInstallationAccess& installation);

// The venue's one-direction meeting (direction 0), on any free slot, sending the venue session
// id and "auto" for a missing source language. The venue keeps and reuses the handle.
Result<engine::TransportPtr, Error> start_venue_meeting(AccountClient account, api::ProviderKind provider,
                                                               const providers::ProviderSessionConfig& voices,
                                                               std::shared_ptr<AdmissionHold> venue_admission,
                                                               std::string venue_session_id, MeetingDirectionRequest wanted,
                                                               std::optional<ClientEvents> start_attempt,
                                                               const RtcInstallationAccess& installation);

// The handle of one direction of a meeting.
class RtcMeeting final : public engine::MeetingTransport {
public:
    RtcMeeting(std::shared_ptr<MeetingShared> meeting, api::Direction direction)
        : meeting_(std::move(meeting)), direction_(direction) {}
    ~RtcMeeting() override;
    RtcMeeting(const RtcMeeting&) = delete;
    RtcMeeting& operator=(const RtcMeeting&) = delete;

    engine::Task<providers::ProviderResult<engine::SessionAudioFormat>> start_direction(
        providers::ProviderStartRequest request, providers::EventSender events) override;
    providers::ProviderStatus try_send(providers::PcmPacket packet) override;
    engine::Task<providers::ProviderStatus> send(providers::PcmPacket packet) override;
    // A full input queue is waited on for up to 2 s before it fails the meeting.
    bool send_may_wait() const override { return true; }
    bool query() override { return true; }
    void stop_now() override;

    const std::shared_ptr<MeetingShared>& shared() const { return meeting_; }

private:
    std::shared_ptr<MeetingShared> meeting_;
    api::Direction direction_;
    bool started_ = false;
};

// Ends the meeting: what a handle's stop, a failed preparation and the running meeting's end run.
void stop_meeting_now(const std::shared_ptr<MeetingShared>& meeting);

}  // namespace vokari::account::rtc
