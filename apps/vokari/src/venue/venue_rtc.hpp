#pragma once
// The venue's route over RTC on the product's service: each output is a venue meeting of its
// own (one direction, on a free bridge slot), its translated speech played into that output's
// queue, and the RTC SDK's devices are the run's until it gives them back.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/audio_devices.hpp"
#include "rtc_meeting/meeting_error.hpp"
#include "vokari/account/admission.hpp"
#include "vokari/account/client_events.hpp"
#include "vokari/account/session.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/engine/meeting_transport.hpp"
#include "vokari/providers/provider.hpp"
#include "vokari/rtc_desktop/owner.hpp"

namespace vokari::account::rtc {
struct RtcInstallationAccess;
struct MeetingShared;
}  // namespace vokari::account::rtc

namespace vokari::venue {

class VenueRtcRoute {
public:
    struct Parts {
        account::AccountClient account;
        std::shared_ptr<const account::rtc::RtcInstallationAccess> installation;
        rtc_desktop::RtcOwner owner;
        api::ProviderKind provider = api::ProviderKind::Doubao;
        providers::ProviderSessionConfig voices;
        // The run's admission; every meeting holds a share of it.
        std::shared_ptr<account::AdmissionHold> admission;
        std::optional<account::ClientEvents> start_attempt;
        // SDK-device mode: the run's capture and first speaker are the SDK's own devices.
        bool sdk_devices = false;
    };
    explicit VenueRtcRoute(Parts parts);

    // One output's meeting; its received speech plays into `link`.
    Result<engine::TransportPtr, Error> meeting(const std::string& target_language,
                                                                     const std::string& source_language,
                                                                     std::shared_ptr<audio::PlaybackQueue> link);
    // Takes the SDK's devices over for the run (RtcMeetingOrVenueActive while a meeting holds them).
    Result<void, Error> take_devices() const;
    // Gives them back and writes the one "VOKARI_RTC_VENUE hardware_restored=" line; true when restored.
    bool restore_devices() const;
    // The run's owner as the device code's, in SDK-device mode; else none.
    std::shared_ptr<devices::RtcAudioOwner> device_owner() const;
    // Stops every meeting of the run; their stops go on on the run's executor.
    void stop_meetings();
    // Every meeting of the run names it, so the service sees one venue with several outputs.
    const std::string& venue_session_id() const { return venue_session_id_; }

private:
    Parts parts_;
    std::string venue_session_id_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<account::rtc::MeetingShared>> meetings_;
};

// How a venue run on the product's service reaches its services, by the node it was given: over
// RTC, or through the relay of that node (its address, a current token and the run's admission,
// held until the run ends). Neither: the run keeps the relay record it was planned with.
struct VenueServiceRoute {
    std::shared_ptr<VenueRtcRoute> rtc;
    std::optional<providers::ManagedRoute> relay;
    std::shared_ptr<account::AdmissionHold> admission;
};

// The node choice of a run, from the user's node preference; the meetings record their phases on
// the run's start attempt. A refusal carries the code it was refused with: the account's (its
// words the detail) or the RTC owner's.
using VenueRouteChoice = std::function<Result<VenueServiceRoute, Error>(
    engine::ProviderKind kind, const providers::ProviderSessionConfig& voices, api::NodePreference node_preference,
    std::optional<account::ClientEvents> start_attempt)>;

// The node choice of a managed venue run: the RTC route when the provider can run over RTC, the
// installation is there and the chosen node offers RTC; else the relay on that node. Blocks its
// caller.
VenueRouteChoice service_route_choice(std::function<std::optional<account::AccountClient>()> account,
                                      std::shared_ptr<const account::rtc::RtcInstallationAccess> installation);

}  // namespace vokari::venue
