#include "vokari/engine/session_error.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace vokari::engine {

namespace {

using C = ErrorCode;
using R = ClientEventReason;
using providers::ProviderError;

struct ReasonRow {
    ErrorCode code;
    ClientEventReason reason;
};

// The codes the reports name, each with its reason. Every other code is a protocol failure,
// reported without it.
constexpr ReasonRow kReasons[] = {
    {C::RtcSend, R::RtcSdk},
    {C::RtcJoin, R::RtcSdk},
    {C::RtcReceive, R::RtcSdk},
    {C::GatewayNativeFailed, R::RtcSdk},
    {C::Unauthorized, R::Authentication},
    {C::SessionRevoked, R::Authentication},
    {C::AccountDisabled, R::Authentication},
    {C::RtcJoinTimeout, R::Timeout},
    {C::RtcMediaTimeout, R::Timeout},
    {C::RtcReadyTimeout, R::Timeout},
    {C::RtcPrimeTimeout, R::Timeout},
    {C::RtcCreateTimeout, R::Timeout},
    {C::RtcControlTimeout, R::Timeout},
    {C::ProviderTimeout, R::Timeout},
    {C::RtcOtherDirectionNotReady, R::Timeout},
    {C::ProviderNoResponse, R::Timeout},
    {C::RtcInputClosed, R::PeerClosed},
    {C::RtcControlClosed, R::PeerClosed},
    {C::RtcServerStopped, R::PeerClosed},
    {C::RtcMediaConnect, R::Network},
    {C::RtcInputFormat, R::Device},
    {C::RtcDecodeFormat, R::Device},
    {C::RtcOutputUnavailable, R::Device},
    {C::RtcOutputRequires48k, R::Device},
    {C::RtcMonitorRequires48k, R::Device},
    {C::RtcOutputDeviceChanged, R::Device},
    {C::AudioDeviceFailed, R::Device},
    {C::VenueMicrophoneUnavailable, R::Device},
    {C::VenueSpeakerUnavailable, R::Device},
    {C::VenueSpeakersShared, R::Device},
    // A venue run that cannot be planned: the voice it would speak with, the relay it would go through.
    {C::VenueVoiceUnavailable, R::Provider},
    {C::VenueRelayUnavailable, R::Network},
    {C::RtcInputRevoked, R::Permission},
    {C::RtcOutputRevoked, R::Permission},
    {C::RtcPermissionExpired, R::Permission},
    {C::InsufficientBalance, R::Permission},
    {C::RtcDecodeBacklog, R::Buffer},
    {C::RtcInputBackpressure, R::Buffer},
    {C::RtcSpeakUnavailable, R::Unknown},
    {C::RtcListenUnavailable, R::Unknown},
    {C::RtcAllDirectionsUnavailable, R::Unknown},
};

std::optional<ClientEventReason> reason_of(ErrorCode code) {
    const auto* row =
        std::find_if(std::begin(kReasons), std::end(kReasons), [&](const ReasonRow& r) { return r.code == code; });
    if (row == std::end(kReasons)) return std::nullopt;
    return row->reason;
}

bool is_stop(ErrorCode code) { return code == C::StartCancelled || code == C::SessionStopped; }

}  // namespace

std::optional<SessionErrorReport> session_error_report(const ProviderError& error) {
    using K = ProviderError::Form;
    // What the service said of the user's key or settings is no network trouble; a refused key
    // names its code as the window does. Another component's failure passed on is no answer of the
    // service's, whatever its code.
    const bool refused = providers::is_service_refusal(error.code) && !error.passed_on;
    if (refused && error.code == C::ProviderKeyRejected) return SessionErrorReport{C::ProviderKeyRejected, R::Authentication};
    if (refused) {
        return SessionErrorReport{C::None, R::Provider};
    }
    const ErrorCode code = error.code;
    if (is_stop(code)) return std::nullopt;
    // Which output ran at another rate is the window's to tell; the report names the kind.
    if (code == C::RtcListenOutputRequires48k) return SessionErrorReport{C::RtcOutputRequires48k, R::Device};
    if (error.form == K::SampleRateMismatch) return SessionErrorReport{C::None, R::Device};
    if (code == C::MissingApiKey) {
        return SessionErrorReport{C::MissingApiKey, R::Authentication};
    }
    // A timeout is told by the code it was raised with, whatever kind it travels as.
    if (std::ranges::find(providers::kReportedTimeouts, code) != providers::kReportedTimeouts.end()) {
        return SessionErrorReport{code, R::Timeout};
    }
    // A connection that failed otherwise is network trouble.
    if (error.form == K::Timeout) return SessionErrorReport{C::None, R::Network};
    if (const auto reason = reason_of(code)) return SessionErrorReport{code, *reason};
    // The service-node list's failures: a reason of their own, no code the reports name.
    if (code == C::NodeDiscoveryTimeout) return SessionErrorReport{C::None, R::Timeout};
    if (code == C::NodeDiscoveryUnreachable) return SessionErrorReport{C::None, R::Network};
    // A start's own check or a meeting's step that failed before reaching the service (a text
    // error) is network trouble when the reports name none of its code.
    if (error.form == K::Text) return SessionErrorReport{C::None, R::Network};
    return SessionErrorReport{C::None, R::Protocol};
}

void report_session_error(ClientEvents* events, const ProviderError& error, std::optional<Direction> direction) {
    if (!events) return;
    const auto report = session_error_report(error);
    if (!report) return;
    if (events->has_recorded(ClientEventKind::TranslationReady, direction)) {
        events->record(ClientEventKind::TranslationFailed, ClientEventPhase::Runtime, report->reason, report->code,
                       direction);
        return;
    }
    const ClientEventPhase reached = events->furthest_phase().value_or(ClientEventPhase::Admission);
    events->record(ClientEventKind::StartFailed, reached, report->reason, report->code, direction);
}

}  // namespace vokari::engine
