#pragma once
// The codes a failure carries on its way to where it is decided and shown. Code decides; the
// name is what the code travels as in a coded text ("RTC_JOIN: <detail>") and in stored records,
// and user texts are made from the code only at the window's edge.
#include <algorithm>
#include <iterator>
#include <cstdint>
#include <optional>
#include <string_view>


namespace vokari {

enum class ErrorCode : std::uint8_t {
    None,
    // the RTC SDK and its gateway
    RtcSend,
    RtcJoin,
    RtcReceive,
    GatewayNativeFailed,
    // the sign-in
    Unauthorized,
    SessionRevoked,
    AccountDisabled,
    // no answer in time
    RtcJoinTimeout,
    RtcMediaTimeout,
    RtcReadyTimeout,
    RtcPrimeTimeout,
    RtcCreateTimeout,
    RtcControlTimeout,
    ProviderTimeout,
    RtcOtherDirectionNotReady,
    ProviderNoResponse,
    ProviderWriteTimeout,
    ProviderConnectionTimeout,
    ProviderSetupWriteTimeout,
    WebsocketProxyTimeout,
    // the other end closed
    RtcInputClosed,
    RtcControlClosed,
    RtcServerStopped,
    RtcMediaConnect,
    // devices
    RtcInputFormat,
    RtcDecodeFormat,
    RtcOutputUnavailable,
    RtcOutputRequires48k,
    RtcOutputDeviceChanged,
    RtcMonitorRequires48k,
    AudioDeviceFailed,
    MicrophoneUnavailable,
    VoiceOutputUnavailable,
    VenueCaptureInterrupted,
    // the venue's devices at the start of a run: its microphone or a speaker not listed, two
    // outputs on one speaker
    VenueMicrophoneUnavailable,
    VenueSpeakerUnavailable,
    VenueSpeakersShared,
    VirtualCablesRequired,
    // permissions and the balance
    RtcInputRevoked,
    RtcOutputRevoked,
    RtcPermissionExpired,
    InsufficientBalance,
    // buffers
    RtcDecodeBacklog,
    RtcInputBackpressure,
    // a direction the service ended
    RtcSpeakUnavailable,
    RtcListenUnavailable,
    RtcAllDirectionsUnavailable,
    TranslationDirectionEnded,
    // the chosen service, its key or voice
    MissingApiKey,
    ProviderKeyRejected,
    ProviderRefused,
    QwenVoiceNotConfirmed,
    // the service's limit and its nodes
    RtcSessionLimit,
    SessionLimit,
    NodeCapacity,
    NodeDraining,
    NodeNotReady,
    // what the product's service said when it turned a session away or closed it, in words
    // written for users that the detail holds: the account (sign-in, balance, a node or feature
    // not enabled), its billing, a price or app that changed, a previous session still settling,
    // a node that stopped serving
    ServiceAccountRefused,
    ServiceBillingFailed,
    ServiceUpdateRequired,
    PreviousSessionSettling,
    NodeStopped,
    // a send on a provider session that had closed itself first: its real cause may follow
    SessionAlreadyClosed,
    // a start or session the user or the program stopped: no failure
    StartCancelled,
    SessionStopped,
    // the account's answers: a sign-in the service no longer honours, a client too old for it or
    // whose version cannot be compared, credentials this machine cannot read
    UserDisabled,
    ClientUpdateRequired,
    ClientVersionInvalid,
    CredentialsUnreadable,
    // a translation service the chosen route does not offer
    ProviderUnsupported,
    // the managed meeting: its media already attached elsewhere, and its control channel's failures
    RtcMediaAlreadyAttached,
    // an account operation that needs a signed-in user, asked for while none is
    SignInRequired,
    ControlBound,
    ControlChallenge,
    ControlClosed,
    ControlConnectFailed,
    ControlCredential,
    ControlEncoding,
    ControlEnded,
    ControlEndpoint,
    ControlEof,
    ControlEpochMismatch,
    ControlEpochMissing,
    ControlExpired,
    ControlFrame,
    ControlNotReady,
    ControlQueryAuth,
    ControlQueryEndpoint,
    ControlQueryFailed,
    ControlQueryHttp,
    ControlQueryRequest,
    ControlQueryResponse,
    ControlQueryScope,
    ControlQuerySize,
    ControlQueryState,
    ControlQueryTimeout,
    ControlQueryUnauthorized,
    ControlQueryVersion,
    ControlRateLimit,
    ControlReceiveFailed,
    ControlRecoveryUnsupported,
    ControlRemoteEnded,
    ControlRenew,
    ControlSendFailed,
    ControlSendTimeout,
    ControlState,
    ControlStopScope,
    ControlStopTimeout,
    ControlStopUnconfirmed,
    ControlUnexpectedOutput,
    ControlUnexpectedReceipt,
    // the account's own: the product's service gave no answer; the key that protects the stored
    // sign-in is damaged and cannot be replaced
    ServiceUnreachable,
    CredentialsKeyDamaged,
    // a provider socket that failed a write: the service's reason for it may follow
    ProviderWriteFailed,
    // providers and engine
    // (end of providers and engine)
    // account and sign-in
    // the account's state: held by a holder that failed, or signed in as another session since
    AccountStateUnavailable,
    AccountSwitched,
    // the product's service: none in this run, an address that cannot be used; a start's mode or
    // its managed route that cannot be used
    ServiceNotConfigured,
    ServiceAddressInvalid,
    TranslationModeInvalid,
    ManagedRouteMissing,
    // the browser sign-in's return on this machine: no port to listen on, no connection taken,
    // none in time
    LoginListenFailed,
    LoginCallbackFailed,
    LoginCallbackTimeout,
    // a request to the product's service that got no answer: no connection, a broken one, none in time
    ServiceRequestFailed,
    ServiceRequestTimeout,
    // (end of account and sign-in)
    // RTC desktop, managed meeting and venue
    // (end of RTC desktop, managed meeting and venue)
    // settings, stored files and voices
    // (end of settings, stored files and voices)
    // cables, devices and the platform
    // (end of cables, devices and the platform)
};

struct ErrorCodeName {
    ErrorCode code;
    std::string_view name;
};

// Each code's name, as it is written before a coded text's detail.
inline constexpr ErrorCodeName kErrorCodeNames[] = {
    {ErrorCode::RtcSend, "RTC_SEND"},
    {ErrorCode::RtcJoin, "RTC_JOIN"},
    {ErrorCode::RtcReceive, "RTC_RECEIVE"},
    {ErrorCode::GatewayNativeFailed, "GATEWAY_NATIVE_FAILED"},
    {ErrorCode::Unauthorized, "UNAUTHORIZED"},
    {ErrorCode::SessionRevoked, "SESSION_REVOKED"},
    {ErrorCode::AccountDisabled, "ACCOUNT_DISABLED"},
    {ErrorCode::RtcJoinTimeout, "RTC_JOIN_TIMEOUT"},
    {ErrorCode::RtcMediaTimeout, "RTC_MEDIA_TIMEOUT"},
    {ErrorCode::RtcReadyTimeout, "RTC_READY_TIMEOUT"},
    {ErrorCode::RtcPrimeTimeout, "RTC_PRIME_TIMEOUT"},
    {ErrorCode::RtcCreateTimeout, "RTC_CREATE_TIMEOUT"},
    {ErrorCode::RtcControlTimeout, "RTC_CONTROL_TIMEOUT"},
    {ErrorCode::ProviderTimeout, "PROVIDER_TIMEOUT"},
    {ErrorCode::RtcOtherDirectionNotReady, "RTC_OTHER_DIRECTION_NOT_READY"},
    {ErrorCode::ProviderNoResponse, "PROVIDER_NO_RESPONSE"},
    {ErrorCode::ProviderWriteTimeout, "PROVIDER_WRITE_TIMEOUT"},
    {ErrorCode::ProviderConnectionTimeout, "PROVIDER_CONNECTION_TIMEOUT"},
    {ErrorCode::ProviderSetupWriteTimeout, "PROVIDER_SETUP_WRITE_TIMEOUT"},
    {ErrorCode::WebsocketProxyTimeout, "WEBSOCKET_PROXY_TIMEOUT"},
    {ErrorCode::RtcInputClosed, "RTC_INPUT_CLOSED"},
    {ErrorCode::RtcControlClosed, "RTC_CONTROL_CLOSED"},
    {ErrorCode::RtcServerStopped, "RTC_SERVER_STOPPED"},
    {ErrorCode::RtcMediaConnect, "RTC_MEDIA_CONNECT"},
    {ErrorCode::RtcInputFormat, "RTC_INPUT_FORMAT"},
    {ErrorCode::RtcDecodeFormat, "RTC_DECODE_FORMAT"},
    {ErrorCode::RtcOutputUnavailable, "RTC_OUTPUT_UNAVAILABLE"},
    {ErrorCode::RtcOutputRequires48k, "RTC_OUTPUT_REQUIRES_48K"},
    {ErrorCode::RtcOutputDeviceChanged, "RTC_OUTPUT_DEVICE_CHANGED"},
    {ErrorCode::RtcMonitorRequires48k, "RTC_MONITOR_REQUIRES_48K"},
    {ErrorCode::AudioDeviceFailed, "AUDIO_DEVICE_FAILED"},
    {ErrorCode::MicrophoneUnavailable, "MICROPHONE_UNAVAILABLE"},
    {ErrorCode::VoiceOutputUnavailable, "VOICE_OUTPUT_UNAVAILABLE"},
    {ErrorCode::VenueCaptureInterrupted, "VENUE_CAPTURE_INTERRUPTED"},
    {ErrorCode::VenueMicrophoneUnavailable, "VENUE_MICROPHONE_UNAVAILABLE"},
    {ErrorCode::VenueSpeakerUnavailable, "VENUE_SPEAKER_UNAVAILABLE"},
    {ErrorCode::VenueSpeakersShared, "VENUE_SPEAKERS_SHARED"},
    {ErrorCode::VirtualCablesRequired, "VIRTUAL_CABLES_REQUIRED"},
    {ErrorCode::RtcInputRevoked, "RTC_INPUT_REVOKED"},
    {ErrorCode::RtcOutputRevoked, "RTC_OUTPUT_REVOKED"},
    {ErrorCode::RtcPermissionExpired, "RTC_PERMISSION_EXPIRED"},
    {ErrorCode::InsufficientBalance, "INSUFFICIENT_BALANCE"},
    {ErrorCode::RtcDecodeBacklog, "RTC_DECODE_BACKLOG"},
    {ErrorCode::RtcInputBackpressure, "RTC_INPUT_BACKPRESSURE"},
    {ErrorCode::RtcSpeakUnavailable, "RTC_SPEAK_UNAVAILABLE"},
    {ErrorCode::RtcListenUnavailable, "RTC_LISTEN_UNAVAILABLE"},
    {ErrorCode::RtcAllDirectionsUnavailable, "RTC_ALL_DIRECTIONS_UNAVAILABLE"},
    {ErrorCode::TranslationDirectionEnded, "TRANSLATION_DIRECTION_ENDED"},
    {ErrorCode::MissingApiKey, "MISSING_API_KEY"},
    {ErrorCode::ProviderKeyRejected, "PROVIDER_KEY_REJECTED"},
    {ErrorCode::ProviderRefused, "PROVIDER_REFUSED"},
    {ErrorCode::QwenVoiceNotConfirmed, "QWEN_VOICE_NOT_CONFIRMED"},
    {ErrorCode::RtcSessionLimit, "RTC_SESSION_LIMIT"},
    {ErrorCode::SessionLimit, "SESSION_LIMIT"},
    {ErrorCode::NodeCapacity, "NODE_CAPACITY"},
    {ErrorCode::NodeDraining, "NODE_DRAINING"},
    {ErrorCode::NodeNotReady, "NODE_NOT_READY"},
    {ErrorCode::ServiceAccountRefused, "SERVICE_ACCOUNT_REFUSED"},
    {ErrorCode::ServiceBillingFailed, "SERVICE_BILLING_FAILED"},
    {ErrorCode::ServiceUpdateRequired, "SERVICE_UPDATE_REQUIRED"},
    {ErrorCode::PreviousSessionSettling, "PREVIOUS_SESSION_SETTLING"},
    {ErrorCode::NodeStopped, "NODE_STOPPED"},
    {ErrorCode::SessionAlreadyClosed, "PROVIDER_SESSION_CLOSED"},
    {ErrorCode::StartCancelled, "RTC_START_CANCELLED"},
    {ErrorCode::SessionStopped, "SESSION_STOPPED"},
    {ErrorCode::UserDisabled, "USER_DISABLED"},
    {ErrorCode::ClientUpdateRequired, "CLIENT_UPDATE_REQUIRED"},
    {ErrorCode::ClientVersionInvalid, "CLIENT_VERSION_INVALID"},
    {ErrorCode::CredentialsUnreadable, "CREDENTIALS_UNREADABLE"},
    {ErrorCode::ProviderUnsupported, "PROVIDER_UNSUPPORTED"},
    {ErrorCode::RtcMediaAlreadyAttached, "RTC_MEDIA_ALREADY_ATTACHED"},
    {ErrorCode::SignInRequired, "SIGN_IN_REQUIRED"},
    {ErrorCode::ControlBound, "CONTROL_BOUND"},
    {ErrorCode::ControlChallenge, "CONTROL_CHALLENGE"},
    {ErrorCode::ControlClosed, "CONTROL_CLOSED"},
    {ErrorCode::ControlConnectFailed, "CONTROL_CONNECT_FAILED"},
    {ErrorCode::ControlCredential, "CONTROL_CREDENTIAL"},
    {ErrorCode::ControlEncoding, "CONTROL_ENCODING"},
    {ErrorCode::ControlEnded, "CONTROL_ENDED"},
    {ErrorCode::ControlEndpoint, "CONTROL_ENDPOINT"},
    {ErrorCode::ControlEof, "CONTROL_EOF"},
    {ErrorCode::ControlEpochMismatch, "CONTROL_EPOCH_MISMATCH"},
    {ErrorCode::ControlEpochMissing, "CONTROL_EPOCH_MISSING"},
    {ErrorCode::ControlExpired, "CONTROL_EXPIRED"},
    {ErrorCode::ControlFrame, "CONTROL_FRAME"},
    {ErrorCode::ControlNotReady, "CONTROL_NOT_READY"},
    {ErrorCode::ControlQueryAuth, "CONTROL_QUERY_AUTH"},
    {ErrorCode::ControlQueryEndpoint, "CONTROL_QUERY_ENDPOINT"},
    {ErrorCode::ControlQueryFailed, "CONTROL_QUERY_FAILED"},
    {ErrorCode::ControlQueryHttp, "CONTROL_QUERY_HTTP"},
    {ErrorCode::ControlQueryRequest, "CONTROL_QUERY_REQUEST"},
    {ErrorCode::ControlQueryResponse, "CONTROL_QUERY_RESPONSE"},
    {ErrorCode::ControlQueryScope, "CONTROL_QUERY_SCOPE"},
    {ErrorCode::ControlQuerySize, "CONTROL_QUERY_SIZE"},
    {ErrorCode::ControlQueryState, "CONTROL_QUERY_STATE"},
    {ErrorCode::ControlQueryTimeout, "CONTROL_QUERY_TIMEOUT"},
    {ErrorCode::ControlQueryUnauthorized, "CONTROL_QUERY_UNAUTHORIZED"},
    {ErrorCode::ControlQueryVersion, "CONTROL_QUERY_VERSION"},
    {ErrorCode::ControlRateLimit, "CONTROL_RATE_LIMIT"},
    {ErrorCode::ControlReceiveFailed, "CONTROL_RECEIVE_FAILED"},
    {ErrorCode::ControlRecoveryUnsupported, "CONTROL_RECOVERY_UNSUPPORTED"},
    {ErrorCode::ControlRemoteEnded, "CONTROL_REMOTE_ENDED"},
    {ErrorCode::ControlRenew, "CONTROL_RENEW"},
    {ErrorCode::ControlSendFailed, "CONTROL_SEND_FAILED"},
    {ErrorCode::ControlSendTimeout, "CONTROL_SEND_TIMEOUT"},
    {ErrorCode::ControlState, "CONTROL_STATE"},
    {ErrorCode::ControlStopScope, "CONTROL_STOP_SCOPE"},
    {ErrorCode::ControlStopTimeout, "CONTROL_STOP_TIMEOUT"},
    {ErrorCode::ControlStopUnconfirmed, "CONTROL_STOP_UNCONFIRMED"},
    {ErrorCode::ControlUnexpectedOutput, "CONTROL_UNEXPECTED_OUTPUT"},
    {ErrorCode::ControlUnexpectedReceipt, "CONTROL_UNEXPECTED_RECEIPT"},
    {ErrorCode::ServiceUnreachable, "SERVICE_UNREACHABLE"},
    {ErrorCode::CredentialsKeyDamaged, "CREDENTIALS_KEY_DAMAGED"},
    {ErrorCode::ProviderWriteFailed, "PROVIDER_WRITE_FAILED"},
    // providers and engine
    // (end of providers and engine)
    // account and sign-in
    {ErrorCode::AccountStateUnavailable, "ACCOUNT_STATE_UNAVAILABLE"},
    {ErrorCode::AccountSwitched, "ACCOUNT_SWITCHED"},
    {ErrorCode::ServiceNotConfigured, "SERVICE_NOT_CONFIGURED"},
    {ErrorCode::ServiceAddressInvalid, "SERVICE_ADDRESS_INVALID"},
    {ErrorCode::TranslationModeInvalid, "TRANSLATION_MODE_INVALID"},
    {ErrorCode::ManagedRouteMissing, "MANAGED_ROUTE_MISSING"},
    {ErrorCode::LoginListenFailed, "LOGIN_LISTEN_FAILED"},
    {ErrorCode::LoginCallbackFailed, "LOGIN_CALLBACK_FAILED"},
    {ErrorCode::LoginCallbackTimeout, "LOGIN_CALLBACK_TIMEOUT"},
    {ErrorCode::ServiceRequestFailed, "SERVICE_REQUEST_FAILED"},
    {ErrorCode::ServiceRequestTimeout, "SERVICE_REQUEST_TIMEOUT"},
    // (end of account and sign-in)
    // RTC desktop, managed meeting and venue
    // (end of RTC desktop, managed meeting and venue)
    // settings, stored files and voices
    // (end of settings, stored files and voices)
    // cables, devices and the platform
    // (end of cables, devices and the platform)
};

// The name a code is written as; empty for None.
constexpr std::string_view error_code_name(ErrorCode code) {
    if (code == ErrorCode::None) return {};
    for (const auto& entry : kErrorCodeNames) {
        if (entry.code == code) return entry.name;
    }
    return {};
}

// The code a coded text's code part names, exactly; nothing for any other text.
constexpr std::optional<ErrorCode> find_error_code(std::string_view name) {
    if (name.empty()) return std::nullopt;
    const auto* entry = std::find_if(std::begin(kErrorCodeNames), std::end(kErrorCodeNames),
                                     [&](const ErrorCodeName& e) { return e.name == name; });
    if (entry == std::end(kErrorCodeNames)) return std::nullopt;
    return entry->code;
}


}  // namespace vokari
