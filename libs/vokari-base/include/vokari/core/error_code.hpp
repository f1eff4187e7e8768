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

enum class ErrorCode : std::uint16_t {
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
    // connected, but the service's first answer to the session's set-up did not come in time
    ProviderSetupTimeout,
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
    // the listen output (the user's own speakers) at another rate, whichever direction found it
    RtcListenOutputRequires48k,
    AudioDeviceFailed,
    MicrophoneUnavailable,
    VoiceOutputUnavailable,
    VenueCaptureInterrupted,
    // the listen source's capture, which ended by itself
    ListenCaptureInterrupted,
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
    // the service closed the connection with a close code and no reason the relay knows
    ProviderClosed,
    // a start or session the user or the program stopped: no failure
    StartCancelled,
    SessionStopped,
    // the account turned a start away (no sign-in, an old client, no price, the balance, no own
    // key): its words say which
    StartNotAdmitted,
    // the region the user chose is not among the nodes the service offers now
    NodeNotOffered,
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
    // a service whose certificate was refused: its identity could not be verified
    ServiceIdentityUnverified,
    // a service that sent what breaks its protocol: its words could not be read
    ServiceDataUnreadable,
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
    // a phone number to link that already belongs to another account
    PhoneTaken,
    // the service-node list that got no answer: none in time, no connection
    NodeDiscoveryTimeout,
    NodeDiscoveryUnreachable,
    // the account's failures that its own screens tell apart (account_words_code, from here to
    // AccountWorkerFailed): the sign-in or a link of another sign-in cancelled by the user, refused
    // by Google, its callback unreadable, a Google account another account holds, a link that
    // needs a fresh sign-in or that the service did not confirm
    SignInCancelled,
    LinkCancelled,
    GoogleAuthorizationFailed,
    LoginCallbackInvalid,
    GoogleAccountTaken,
    ReauthenticationRequired,
    LinkUnconfirmed,
    // a sign-in that left no token, a sign-out the service or the secure store did not complete,
    // stored credentials the system would not read or write (its words)
    SignInIncomplete,
    SignOutIncomplete,
    CredentialsStoreFailed,
    // a renewal of the sign-in held back: the token store cannot take the token it would bring
    SignInRenewalHeld,
    // the product's service: a request that could not be sent as built, an answer that refused
    // without the service's words, an answer that cannot be read, a custom address in a release
    // build
    ServiceRequestInvalid,
    ServiceRequestRejected,
    ServiceAnswerInvalid,
    ServiceAddressNotOfficial,
    // the translation nodes: none measured yet, a node or address not allowed, their use refused,
    // their list unavailable or unreadable, a selection for this start that failed already
    NodeNotMeasured,
    NodeAddressInvalid,
    NodeAccessRefused,
    NodeListUnavailable,
    NodeListInvalid,
    NodeSelectionFailed,
    // the account's pages: a recharge link or an update notice that cannot be used, a support
    // image that could not be fetched or read
    RechargeLinkInvalid,
    UpdateNoticeInvalid,
    SupportImageUnavailable,
    SupportImageInvalid,
    // an account request's worker that ended without its result (its words)
    AccountWorkerFailed,
    // (end of account and sign-in)
    // RTC desktop, managed meeting and venue
    // the RTC owner: a command its thread could not take or run, the thread itself, the
    // process's registered engine
    RtcOwnerClosed,
    RtcOwnerFailed,
    RtcThreadStart,
    RtcThreadClosed,
    RtcAudioAlreadyInitialized,
    RtcAudioNotConfigured,
    // the bridge library: its paths, its loading, and a call that answered with a native number
    RtcLibraryPath,
    RtcString,
    RtcBridgeLoad,
    RtcBridgeSymbol,
    RtcBridgeAbi,
    RtcCreate,
    RtcDevices,
    RtcDevice,
    RtcDeviceText,
    RtcPoll,
    RtcTick,
    RtcIo,
    RtcSelect,
    RtcSendLength,
    RtcRestart,
    RtcStatus,
    RtcToken,
    RtcRenew,
    RtcLeave,
    // the owner's refusals: who holds the SDK's devices, a device not found once, the slots
    RtcDeviceOwnerBusy,
    RtcDeviceMissingOrAmbiguous,
    RtcMeetingOrVenueActive,
    RtcRenderState,
    RtcOutputAlreadyOpen,
    RtcVenueStreamStillOpen,
    RtcCaptureWriter,
    RtcDirection,
    RtcVenueActive,
    RtcVenueCapacity,
    RtcConnectionExhausted,
    RtcRestartActive,
    RtcRenewRevoked,
    RtcPreparationNotSilent,
    // a direction's output: a block of another run, its playback buffer, the ear monitor; a
    // renderer the output queue refused, in the queue's words
    RtcOutputScope,
    RtcPlaybackCreate,
    RtcPlaybackStats,
    RtcPlaybackRevoked,
    RtcPlaybackEnqueue,
    RtcMonitorDirection,
    RtcRendererAttach,
    // the installation file and what start-up does with it; the device code's refusal of the
    // engine, in its words
    RtcNotConfigured,
    RtcAlreadyConfigured,
    RtcExecutablePath,
    RtcInstallationPath,
    RtcInstallationRead,
    RtcInstallationSize,
    RtcInstallationFormat,
    RtcInstallationServer,
    RtcInstallationAppId,
    RtcInstallationLibraryPath,
    RtcInstallationLibraryMissing,
    RtcAudioHandOver,
    // the managed meeting's transport: no account service, the account's admission refused (its
    // coded text is the detail), a command without its admission
    ManagedServiceUnconfigured,
    RtcStartAdmissionRefused,
    RtcStartAdmissionMissing,
    // the venue: a thread of its own that would not start, a controller made without the
    // settings, a run planned on the product's service without one, a voice or relay address the
    // run could not have (their words are the detail)
    VenueThreadStart,
    VenueSettingsMissing,
    VenueServiceUnconfigured,
    VenueVoiceUnavailable,
    VenueRelayUnavailable,
    // a venue run asked for with no output to serve
    VenueNoOutputs,
    // an output of a venue run lost to its service or its speaker
    VenueOutputUnavailable,
    // (end of RTC desktop, managed meeting and venue)
    // settings, stored files and voices
    // a stored file's text: not TOML, or not UTF-8 (read, or given to the writer)
    StoredFileSyntax,
    StoredTextNotUtf8,
    // a stored record's field: absent, of another type, naming no variant, beyond its range
    StoredFieldMissing,
    StoredFieldType,
    StoredVariantUnknown,
    StoredValueOutOfRange,
    // a voice creation target or display name the service would refuse
    VoiceSlotInvalid,
    VoiceScopeInvalid,
    VoicePreferredNameInvalid,
    VoiceNameInvalid,
    // a creation's result that does not belong to its receipt: another service, scope or slot,
    // or no receipt at all
    ReceiptMissing,
    ReceiptTargetMismatch,
    ReceiptProviderMismatch,
    ReceiptScopeMismatch,
    ReceiptSlotMismatch,
    // the saved voice a session would speak with or the user picks: two modes chosen, gone, not
    // of the settings' model, region or workspace, not trained yet, its first-use charge not
    // approved; or picked while a session runs
    VoiceModesCombined,
    SavedVoiceMissing,
    SavedVoiceOutOfScope,
    SavedVoiceNotReady,
    SavedVoiceNeedsApproval,
    VoiceChangeDuringSession,
    // a settings save that did not reach the disk
    SettingsWrite,
    // a file the system would not read or write (its number), whose contents are not what was
    // stored, or that failed otherwise (a producer's words)
    IoOsError,
    IoInvalidData,
    IoOther,
    // (end of settings, stored files and voices)
    // cables, devices and the platform
    // a device with a known id that is not there (the subject is the id); no cable configured for
    // a direction's route (the subject is the direction); a follower that lost its device and is
    // opening it again
    DeviceMissing,
    CableUnconfigured,
    DeviceReconnecting,
    // the cable check and the Hi-Fi Cable set-up: a capture side busy, a tone that missed or
    // leaked, the Hi-Fi pair's rates apart, no ready pair, devices that changed between the two
    // detections, no Hi-Fi listen pair
    CableBusy,
    CableSignalFailed,
    HifiRatesDiffer,
    CablesNotReady,
    CableDevicesChanged,
    HifiEndpointsNotReady,
    // the Hi-Fi Cable's format: the set-up's own failure, and the platform's steps under it (the
    // sound server or an endpoint not there, a format not read or not written, the engine's
    // format not stereo 48 kHz, the system's policy not to be had)
    HifiFormatFailed,
    SoundServerUnreachable,
    AudioEndpointNotFound,
    AudioFormatUnreadable,
    AudioFormatNotSet,
    AudioEngineFormatMismatch,
    AudioFormatPolicyUnavailable,
    // the system's sound or microphone settings: the program that opens them missing, or not
    // started
    SoundSettingsNotInstalled,
    SoundSettingsNotOpened,
    // the detected routes not saved in the settings, or not handed to the audio code
    AudioRoutesNotSaved,
    AudioRoutesNotPublished,
    // the audio or account selection changed while a start's audio check ran; a route's node
    // probe that failed or did not end within its limit
    AudioSelectionChanged,
    RouteProbeFailed,
    RouteProbeTimeout,
    // the worker behind a listen source or device catalog request that has ended
    AudioWorkerClosed,
    // the detected cables' routes could not be taken into the settings
    CableRoutesNotApplied,
    // (end of cables, devices and the platform)
    // the cable driver's installation, a voice's creation and its requests
    // the installation could not run (its words are the message); the cable there but its
    // endpoints not, or at fault (the fault's words are the message): devices loaded twice, not
    // running, endpoints that match twice
    DriverSetupFailed,
    CableRegisteredNotReady,
    CableNeedsAttention,
    CableDevicesDuplicated,
    CableNotRunning,
    CableEndpointsAmbiguous,
    // the installer: no folder of the program, not beside it, not the one this build shipped, its
    // process not followed or not ended in time, not started (the system's number), ended with a
    // failure or a refusal of the sound server (its exit code), or the endpoints not there after it
    ProgramFolderMissing,
    DriverInstallerMissing,
    DriverInstallerAltered,
    DriverInstallerUntracked,
    DriverInstallerTimedOut,
    DriverInstallerNotStarted,
    DriverInstallerFailed,
    DriverInstallerRefused,
    DriverEndpointsMissing,
    // a voice's creation that did not train: the slot in use, no training left, a retraining not
    // confirmed; a request that may have reached the service, or one that did not (the request's
    // words are the message, a check's words the subject)
    VoiceSlotActive,
    VoiceTrainingExhausted,
    VoiceRetrainUnconfirmed,
    VoiceCreationResultUnknown,
    VoiceCreationFailed,
    // a voice service's request: refused by a check before it left (the check's words are the
    // message), no client to send it with, no answer or none in time, refused by the service (its
    // HTTP status the number, the service's own code the subject), an answer that cannot be read
    VoiceEnrollmentInvalid,
    VoiceEnrollmentClientUnavailable,
    VoiceEnrollmentRequestFailed,
    VoiceEnrollmentRequestTimeout,
    VoiceEnrollmentRejected,
    VoiceEnrollmentResponseInvalid,
    // (end of the cable driver's installation, a voice's creation and its requests)
    // voice service requests: the same kinds of failure when the service may have done what was
    // asked although its answer was lost
    VoiceEnrollmentRequestFailedResultUnknown,
    VoiceEnrollmentRequestTimeoutResultUnknown,
    VoiceEnrollmentRejectedResultUnknown,
    VoiceEnrollmentResponseInvalidResultUnknown,
    // (end of the voice service requests whose result is unknown)
    // the managed meeting's own steps: its account and lease, control channel, creation, media
    // preparation, directions and run
    RtcAccountUnavailable,
    RtcAppIdMismatch,
    RtcBufferScope,
    RtcControlCredential,
    RtcControlEncoding,
    RtcControlFrame,
    RtcControlState,
    RtcControlWrite,
    RtcCreateFailed,
    RtcCreateFrame,
    RtcCreateNotInitial,
    RtcCreateRead,
    RtcCreateRejected,
    RtcCreateScope,
    RtcCreateSize,
    RtcDirectionAlreadyStarted,
    RtcDirectionNotReady,
    RtcDirectionScope,
    RtcEndpoint,
    RtcEventClosed,
    RtcEventGap,
    RtcHeartbeatScope,
    RtcInputScope,
    RtcJoinFailed,
    RtcLeaseClosed,
    RtcLeaseConnect,
    RtcLeaseExpired,
    RtcLeaseState,
    RtcLeaseTimeout,
    RtcNotReady,
    RtcPersonalVoiceRequiresLocalApi,
    RtcPreparationFailed,
    RtcPreparationMedia,
    RtcPreparationRevoked,
    RtcPreparationStopped,
    RtcPreviousStopTimeout,
    RtcPriceUnavailable,
    RtcPrime,
    RtcProviderUnsupported,
    RtcReadyRevoked,
    RtcReadyTicket,
    RtcRenewScope,
    RtcRunEnded,
    RtcSourceLanguage,
    RtcStartScopeChanged,
    RtcState,
    RtcStatusScope,
    RtcStatusUnnegotiated,
    RtcVenueSessionId,
    RtcVoiceUnsupported,
    // (end of the managed meeting's own steps)
    // reference recordings, their preview and elevated launches
    ReferenceUnreadable,
    ReferenceTooLarge,
    ReferenceNotUsable,
    ReferenceUnsupportedFormat,
    ReferenceNoAudio,
    ReferenceRateTooLow,
    ReferenceTooShort,
    ReferenceTooLong,
    ReferenceUploadTooLarge,
    ReferenceMicrophoneUnusable,
    ReferenceStreamFailed,
    ReferenceLostBlocks,
    ReferenceUnusableAudio,
    ReferenceIncomplete,
    PreviewOutputUnavailable,
    PreviewLatencyUnavailable,
    PreviewPlayerFailed,
    PreviewOutputEnded,
    PreviewStalled,
    PreviewThreadFailed,
    ElevatedLaunchNotStarted,
    ElevatedLaunchNoProcess,
    ElevatedLaunchTimedOut,
    // (end of reference recordings, their preview and elevated launches)
    // the managed meeting's control lease: ended (expired or revoked), a clock reading earlier
    // than one already seen, a ticket it does not hold, a scope or frame it refuses, a renewal of
    // no outstanding challenge, an older challenge or one too many, not yet renewed, a counter
    // at its end
    LeaseEnded,
    LeaseClockBehind,
    LeaseNoSuchTicket,
    LeaseScopeMismatch,
    LeaseFrameRefused,
    LeaseChallengeNotOutstanding,
    LeaseStaleChallenge,
    LeaseTooManyChallenges,
    LeaseNotReady,
    LeaseOverflow,
    // (end of the managed meeting's control lease)
    // the JSON reader: malformed text, a text ended inside a value, text after the value, a member
    // named twice, nesting over the limit, a byte order mark, a value of another type, out of its
    // range or set, of the wrong length, a field absent or unknown, an unknown variant, or the
    // reader's own reason
    JsonSyntax,
    JsonEof,
    JsonTrailing,
    JsonDuplicate,
    JsonDepth,
    JsonBom,
    JsonInvalidType,
    JsonInvalidValue,
    JsonInvalidLength,
    JsonMissingField,
    JsonUnknownField,
    JsonUnknownVariant,
    JsonData,
    // (end of the JSON reader)
    // a part's own step that failed, told by its words: the window's start-up
    UiBackend,
    UiFont,
    UiWindow,
    UiShow,
    // the product's service's records: a page or batch not well formed, a record not encoded
    InvalidOutputEventPage,
    InvalidInputSubmissionBatch,
    ApiEncoding,
    // the session archive: no such session, one it may not change, the disk, a record it cannot read
    ArchiveNotFound,
    ArchivePermissionDenied,
    ArchiveIo,
    ArchiveUnreadable,
    // a child process of the platform's (the system's number)
    PlatformChild,
    // the audio library: its controller, devices, streams (a libcubeb code the number), formats, playback
    AudioControllerClosed,
    AudioControllerStart,
    AudioThreadStart,
    AudioEnumerate,
    AudioDeviceUnusable,
    AudioDeviceUnavailable,
    AudioDeviceAmbiguous,
    AudioStream,
    AudioStreamClosed,
    AudioFormat,
    AudioPlayback,
    // the cables: routes, detection, resolving, the check, the Hi-Fi format, the installer's launch
    CableRoutes,
    CableDetect,
    CableResolve,
    CableCheck,
    CableFormat,
    CableInstall,
    // the program's own steps: a thread, the device code, the RTC SDK's owner in its words, the workers behind the window, the browser, stored credentials, a service page, the Hi-Fi Cable
    ThreadSpawn,
    Devices,
    Rtc,
    MicrophoneWorkerMissing,
    ListenOutputWorkerMissing,
    ListenOutputWorkerClosed,
    MicrophoneMonitorClosed,
    ListenSourceNotTaken,
    ListenSourceWorkerMissing,
    BrowserUnavailable,
    CredentialsWrite,
    ServicePageInvalid,
    HifiCableNotReady,
    CableRoutesNotPublished,
    CableDetectionFailed,
    // the helper programs: the audio host, the cable driver's set-up, and the sound server's
    // refusal of the set-up
    AudioHost,
    DriverSetup,
    DriverSetupRefused,
    // (end of the parts' own steps)
    // a channel's receive: nothing queued yet, none by the deadline, nothing more to come
    ChannelEmpty,
    ChannelTimeout,
    ChannelClosed,
};

// The managed meeting's own steps. They travel to the engine by their names alone, and its
// reports name none of them.
constexpr bool meeting_step_code(ErrorCode code) {
    return code >= ErrorCode::RtcAccountUnavailable && code <= ErrorCode::RtcVoiceUnsupported;
}

// The account's failures that only its own screens tell apart: on their way to a session they
// count as words from outside, which the session's texts and reports name no code for.
constexpr bool account_words_code(ErrorCode code) {
    return code >= ErrorCode::SignInCancelled && code <= ErrorCode::AccountWorkerFailed;
}

// A part's own steps: they name where a failure happened, and its words tell what it was. Whoever
// tells failures by a code of their own takes these as telling none.
constexpr bool step_code(ErrorCode code) {
    return code >= ErrorCode::UiBackend && code <= ErrorCode::DriverSetupRefused;
}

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
    {ErrorCode::ProviderSetupTimeout, "PROVIDER_SETUP_TIMEOUT"},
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
    {ErrorCode::RtcListenOutputRequires48k, "RTC_LISTEN_OUTPUT_REQUIRES_48K"},
    {ErrorCode::AudioDeviceFailed, "AUDIO_DEVICE_FAILED"},
    {ErrorCode::MicrophoneUnavailable, "MICROPHONE_UNAVAILABLE"},
    {ErrorCode::VoiceOutputUnavailable, "VOICE_OUTPUT_UNAVAILABLE"},
    {ErrorCode::VenueCaptureInterrupted, "VENUE_CAPTURE_INTERRUPTED"},
    {ErrorCode::ListenCaptureInterrupted, "LISTEN_CAPTURE_INTERRUPTED"},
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
    {ErrorCode::ProviderClosed, "PROVIDER_CLOSED"},
    {ErrorCode::StartCancelled, "RTC_START_CANCELLED"},
    {ErrorCode::SessionStopped, "SESSION_STOPPED"},
    {ErrorCode::StartNotAdmitted, "START_NOT_ADMITTED"},
    {ErrorCode::NodeNotOffered, "NODE_NOT_OFFERED"},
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
    {ErrorCode::ServiceIdentityUnverified, "SERVICE_IDENTITY_UNVERIFIED"},
    {ErrorCode::ServiceDataUnreadable, "SERVICE_DATA_UNREADABLE"},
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
    {ErrorCode::PhoneTaken, "PHONE_TAKEN"},
    {ErrorCode::NodeDiscoveryTimeout, "NODE_DISCOVERY_TIMEOUT"},
    {ErrorCode::NodeDiscoveryUnreachable, "NODE_DISCOVERY_UNREACHABLE"},
    {ErrorCode::SignInCancelled, "SIGN_IN_CANCELLED"},
    {ErrorCode::LinkCancelled, "LINK_CANCELLED"},
    {ErrorCode::GoogleAuthorizationFailed, "GOOGLE_AUTHORIZATION_FAILED"},
    {ErrorCode::LoginCallbackInvalid, "LOGIN_CALLBACK_INVALID"},
    {ErrorCode::GoogleAccountTaken, "GOOGLE_ACCOUNT_TAKEN"},
    {ErrorCode::ReauthenticationRequired, "REAUTHENTICATION_REQUIRED"},
    {ErrorCode::LinkUnconfirmed, "LINK_UNCONFIRMED"},
    {ErrorCode::SignInIncomplete, "SIGN_IN_INCOMPLETE"},
    {ErrorCode::SignOutIncomplete, "SIGN_OUT_INCOMPLETE"},
    {ErrorCode::CredentialsStoreFailed, "CREDENTIALS_STORE_FAILED"},
    {ErrorCode::SignInRenewalHeld, "SIGN_IN_RENEWAL_HELD"},
    {ErrorCode::ServiceRequestInvalid, "SERVICE_REQUEST_INVALID"},
    {ErrorCode::ServiceRequestRejected, "SERVICE_REQUEST_REJECTED"},
    {ErrorCode::ServiceAnswerInvalid, "SERVICE_ANSWER_INVALID"},
    {ErrorCode::ServiceAddressNotOfficial, "SERVICE_ADDRESS_NOT_OFFICIAL"},
    {ErrorCode::NodeNotMeasured, "NODE_NOT_MEASURED"},
    {ErrorCode::NodeAddressInvalid, "NODE_ADDRESS_INVALID"},
    {ErrorCode::NodeAccessRefused, "NODE_ACCESS_REFUSED"},
    {ErrorCode::NodeListUnavailable, "NODE_LIST_UNAVAILABLE"},
    {ErrorCode::NodeListInvalid, "NODE_LIST_INVALID"},
    {ErrorCode::NodeSelectionFailed, "NODE_SELECTION_FAILED"},
    {ErrorCode::RechargeLinkInvalid, "RECHARGE_LINK_INVALID"},
    {ErrorCode::UpdateNoticeInvalid, "UPDATE_NOTICE_INVALID"},
    {ErrorCode::SupportImageUnavailable, "SUPPORT_IMAGE_UNAVAILABLE"},
    {ErrorCode::SupportImageInvalid, "SUPPORT_IMAGE_INVALID"},
    {ErrorCode::AccountWorkerFailed, "ACCOUNT_WORKER_FAILED"},
    // (end of account and sign-in)
    // RTC desktop, managed meeting and venue
    {ErrorCode::RtcOwnerClosed, "RTC_OWNER_CLOSED"},
    {ErrorCode::RtcOwnerFailed, "RTC_OWNER_FAILED"},
    {ErrorCode::RtcThreadStart, "RTC_THREAD_START"},
    {ErrorCode::RtcThreadClosed, "RTC_THREAD_CLOSED"},
    {ErrorCode::RtcAudioAlreadyInitialized, "RTC_AUDIO_ALREADY_INITIALIZED"},
    {ErrorCode::RtcAudioNotConfigured, "RTC_AUDIO_NOT_CONFIGURED"},
    {ErrorCode::RtcLibraryPath, "RTC_LIBRARY_PATH"},
    {ErrorCode::RtcString, "RTC_STRING"},
    {ErrorCode::RtcBridgeLoad, "RTC_BRIDGE_LOAD"},
    {ErrorCode::RtcBridgeSymbol, "RTC_BRIDGE_SYMBOL"},
    {ErrorCode::RtcBridgeAbi, "RTC_BRIDGE_ABI"},
    {ErrorCode::RtcCreate, "RTC_CREATE"},
    {ErrorCode::RtcDevices, "RTC_DEVICES"},
    {ErrorCode::RtcDevice, "RTC_DEVICE"},
    {ErrorCode::RtcDeviceText, "RTC_DEVICE_TEXT"},
    {ErrorCode::RtcPoll, "RTC_POLL"},
    {ErrorCode::RtcTick, "RTC_TICK"},
    {ErrorCode::RtcIo, "RTC_IO"},
    {ErrorCode::RtcSelect, "RTC_SELECT"},
    {ErrorCode::RtcSendLength, "RTC_SEND_LENGTH"},
    {ErrorCode::RtcRestart, "RTC_RESTART"},
    {ErrorCode::RtcStatus, "RTC_STATUS"},
    {ErrorCode::RtcToken, "RTC_TOKEN"},
    {ErrorCode::RtcRenew, "RTC_RENEW"},
    {ErrorCode::RtcLeave, "RTC_LEAVE"},
    {ErrorCode::RtcDeviceOwnerBusy, "RTC_DEVICE_OWNER_BUSY"},
    {ErrorCode::RtcDeviceMissingOrAmbiguous, "RTC_DEVICE_MISSING_OR_AMBIGUOUS"},
    {ErrorCode::RtcMeetingOrVenueActive, "RTC_MEETING_OR_VENUE_ACTIVE"},
    {ErrorCode::RtcRenderState, "RTC_RENDER_STATE"},
    {ErrorCode::RtcOutputAlreadyOpen, "RTC_OUTPUT_ALREADY_OPEN"},
    {ErrorCode::RtcVenueStreamStillOpen, "RTC_VENUE_STREAM_STILL_OPEN"},
    {ErrorCode::RtcCaptureWriter, "RTC_CAPTURE_WRITER"},
    {ErrorCode::RtcDirection, "RTC_DIRECTION"},
    {ErrorCode::RtcVenueActive, "RTC_VENUE_ACTIVE"},
    {ErrorCode::RtcVenueCapacity, "RTC_VENUE_CAPACITY"},
    {ErrorCode::RtcConnectionExhausted, "RTC_CONNECTION_EXHAUSTED"},
    {ErrorCode::RtcRestartActive, "RTC_RESTART_ACTIVE"},
    {ErrorCode::RtcRenewRevoked, "RTC_RENEW_REVOKED"},
    {ErrorCode::RtcPreparationNotSilent, "RTC_PREPARATION_NOT_SILENT"},
    {ErrorCode::RtcOutputScope, "RTC_OUTPUT_SCOPE"},
    {ErrorCode::RtcPlaybackCreate, "RTC_PLAYBACK_CREATE"},
    {ErrorCode::RtcPlaybackStats, "RTC_PLAYBACK_STATS"},
    {ErrorCode::RtcPlaybackRevoked, "RTC_PLAYBACK_REVOKED"},
    {ErrorCode::RtcPlaybackEnqueue, "RTC_PLAYBACK_ENQUEUE"},
    {ErrorCode::RtcMonitorDirection, "RTC_MONITOR_DIRECTION"},
    {ErrorCode::RtcRendererAttach, "RTC_RENDERER_ATTACH"},
    {ErrorCode::RtcNotConfigured, "RTC_NOT_CONFIGURED"},
    {ErrorCode::RtcAlreadyConfigured, "RTC_ALREADY_CONFIGURED"},
    {ErrorCode::RtcExecutablePath, "RTC_EXECUTABLE_PATH"},
    {ErrorCode::RtcInstallationPath, "RTC_INSTALLATION_PATH"},
    {ErrorCode::RtcInstallationRead, "RTC_INSTALLATION_READ"},
    {ErrorCode::RtcInstallationSize, "RTC_INSTALLATION_SIZE"},
    {ErrorCode::RtcInstallationFormat, "RTC_INSTALLATION_FORMAT"},
    {ErrorCode::RtcInstallationServer, "RTC_INSTALLATION_SERVER"},
    {ErrorCode::RtcInstallationAppId, "RTC_INSTALLATION_APP_ID"},
    {ErrorCode::RtcInstallationLibraryPath, "RTC_INSTALLATION_LIBRARY_PATH"},
    {ErrorCode::RtcInstallationLibraryMissing, "RTC_INSTALLATION_LIBRARY_MISSING"},
    {ErrorCode::RtcAudioHandOver, "RTC_AUDIO_HAND_OVER"},
    {ErrorCode::ManagedServiceUnconfigured, "MANAGED_SERVICE_UNCONFIGURED"},
    {ErrorCode::RtcStartAdmissionRefused, "RTC_START_ADMISSION_REFUSED"},
    {ErrorCode::RtcStartAdmissionMissing, "RTC_START_ADMISSION_MISSING"},
    {ErrorCode::VenueThreadStart, "VENUE_THREAD_START"},
    {ErrorCode::VenueSettingsMissing, "VENUE_SETTINGS_MISSING"},
    {ErrorCode::VenueServiceUnconfigured, "VENUE_SERVICE_UNCONFIGURED"},
    {ErrorCode::VenueVoiceUnavailable, "VENUE_VOICE_UNAVAILABLE"},
    {ErrorCode::VenueRelayUnavailable, "VENUE_RELAY_UNAVAILABLE"},
    {ErrorCode::VenueNoOutputs, "VENUE_NO_OUTPUTS"},
    {ErrorCode::VenueOutputUnavailable, "VENUE_OUTPUT_UNAVAILABLE"},
    // (end of RTC desktop, managed meeting and venue)
    // settings, stored files and voices
    {ErrorCode::StoredFileSyntax, "STORED_FILE_SYNTAX"},
    {ErrorCode::StoredTextNotUtf8, "STORED_TEXT_NOT_UTF8"},
    {ErrorCode::StoredFieldMissing, "STORED_FIELD_MISSING"},
    {ErrorCode::StoredFieldType, "STORED_FIELD_TYPE"},
    {ErrorCode::StoredVariantUnknown, "STORED_VARIANT_UNKNOWN"},
    {ErrorCode::StoredValueOutOfRange, "STORED_VALUE_OUT_OF_RANGE"},
    {ErrorCode::VoiceSlotInvalid, "VOICE_SLOT_INVALID"},
    {ErrorCode::VoiceScopeInvalid, "VOICE_SCOPE_INVALID"},
    {ErrorCode::VoicePreferredNameInvalid, "VOICE_PREFERRED_NAME_INVALID"},
    {ErrorCode::VoiceNameInvalid, "VOICE_NAME_INVALID"},
    {ErrorCode::ReceiptMissing, "RECEIPT_MISSING"},
    {ErrorCode::ReceiptTargetMismatch, "RECEIPT_TARGET_MISMATCH"},
    {ErrorCode::ReceiptProviderMismatch, "RECEIPT_PROVIDER_MISMATCH"},
    {ErrorCode::ReceiptScopeMismatch, "RECEIPT_SCOPE_MISMATCH"},
    {ErrorCode::ReceiptSlotMismatch, "RECEIPT_SLOT_MISMATCH"},
    {ErrorCode::VoiceModesCombined, "VOICE_MODES_COMBINED"},
    {ErrorCode::SavedVoiceMissing, "SAVED_VOICE_MISSING"},
    {ErrorCode::SavedVoiceOutOfScope, "SAVED_VOICE_OUT_OF_SCOPE"},
    {ErrorCode::SavedVoiceNotReady, "SAVED_VOICE_NOT_READY"},
    {ErrorCode::SavedVoiceNeedsApproval, "SAVED_VOICE_NEEDS_APPROVAL"},
    {ErrorCode::VoiceChangeDuringSession, "VOICE_CHANGE_DURING_SESSION"},
    {ErrorCode::SettingsWrite, "SETTINGS_WRITE"},
    {ErrorCode::IoOsError, "IO_OS_ERROR"},
    {ErrorCode::IoInvalidData, "IO_INVALID_DATA"},
    {ErrorCode::IoOther, "IO_OTHER"},
    // (end of settings, stored files and voices)
    // cables, devices and the platform
    {ErrorCode::DeviceMissing, "DEVICE_MISSING"},
    {ErrorCode::CableUnconfigured, "CABLE_UNCONFIGURED"},
    {ErrorCode::DeviceReconnecting, "DEVICE_RECONNECTING"},
    {ErrorCode::CableBusy, "CABLE_BUSY"},
    {ErrorCode::CableSignalFailed, "CABLE_SIGNAL_FAILED"},
    {ErrorCode::HifiRatesDiffer, "HIFI_RATES_DIFFER"},
    {ErrorCode::CablesNotReady, "CABLES_NOT_READY"},
    {ErrorCode::CableDevicesChanged, "CABLE_DEVICES_CHANGED"},
    {ErrorCode::HifiEndpointsNotReady, "HIFI_ENDPOINTS_NOT_READY"},
    {ErrorCode::HifiFormatFailed, "HIFI_FORMAT_FAILED"},
    {ErrorCode::SoundServerUnreachable, "SOUND_SERVER_UNREACHABLE"},
    {ErrorCode::AudioEndpointNotFound, "AUDIO_ENDPOINT_NOT_FOUND"},
    {ErrorCode::AudioFormatUnreadable, "AUDIO_FORMAT_UNREADABLE"},
    {ErrorCode::AudioFormatNotSet, "AUDIO_FORMAT_NOT_SET"},
    {ErrorCode::AudioEngineFormatMismatch, "AUDIO_ENGINE_FORMAT_MISMATCH"},
    {ErrorCode::AudioFormatPolicyUnavailable, "AUDIO_FORMAT_POLICY_UNAVAILABLE"},
    {ErrorCode::SoundSettingsNotInstalled, "SOUND_SETTINGS_NOT_INSTALLED"},
    {ErrorCode::SoundSettingsNotOpened, "SOUND_SETTINGS_NOT_OPENED"},
    {ErrorCode::AudioRoutesNotSaved, "AUDIO_ROUTES_NOT_SAVED"},
    {ErrorCode::AudioRoutesNotPublished, "AUDIO_ROUTES_NOT_PUBLISHED"},
    {ErrorCode::AudioSelectionChanged, "AUDIO_SELECTION_CHANGED"},
    {ErrorCode::RouteProbeFailed, "ROUTE_PROBE_FAILED"},
    {ErrorCode::RouteProbeTimeout, "ROUTE_PROBE_TIMEOUT"},
    {ErrorCode::AudioWorkerClosed, "AUDIO_WORKER_CLOSED"},
    {ErrorCode::CableRoutesNotApplied, "CABLE_ROUTES_NOT_APPLIED"},
    // (end of cables, devices and the platform)
    // the cable driver's installation, a voice's creation and its requests
    {ErrorCode::DriverSetupFailed, "DRIVER_SETUP_FAILED"},
    {ErrorCode::CableRegisteredNotReady, "CABLE_REGISTERED_NOT_READY"},
    {ErrorCode::CableNeedsAttention, "CABLE_NEEDS_ATTENTION"},
    {ErrorCode::CableDevicesDuplicated, "CABLE_DEVICES_DUPLICATED"},
    {ErrorCode::CableNotRunning, "CABLE_NOT_RUNNING"},
    {ErrorCode::CableEndpointsAmbiguous, "CABLE_ENDPOINTS_AMBIGUOUS"},
    {ErrorCode::ProgramFolderMissing, "PROGRAM_FOLDER_MISSING"},
    {ErrorCode::DriverInstallerMissing, "DRIVER_INSTALLER_MISSING"},
    {ErrorCode::DriverInstallerAltered, "DRIVER_INSTALLER_ALTERED"},
    {ErrorCode::DriverInstallerUntracked, "DRIVER_INSTALLER_UNTRACKED"},
    {ErrorCode::DriverInstallerTimedOut, "DRIVER_INSTALLER_TIMED_OUT"},
    {ErrorCode::DriverInstallerNotStarted, "DRIVER_INSTALLER_NOT_STARTED"},
    {ErrorCode::DriverInstallerFailed, "DRIVER_INSTALLER_FAILED"},
    {ErrorCode::DriverInstallerRefused, "DRIVER_INSTALLER_REFUSED"},
    {ErrorCode::DriverEndpointsMissing, "DRIVER_ENDPOINTS_MISSING"},
    {ErrorCode::VoiceSlotActive, "VOICE_SLOT_ACTIVE"},
    {ErrorCode::VoiceTrainingExhausted, "VOICE_TRAINING_EXHAUSTED"},
    {ErrorCode::VoiceRetrainUnconfirmed, "VOICE_RETRAIN_UNCONFIRMED"},
    {ErrorCode::VoiceCreationResultUnknown, "VOICE_CREATION_RESULT_UNKNOWN"},
    {ErrorCode::VoiceCreationFailed, "VOICE_CREATION_FAILED"},
    {ErrorCode::VoiceEnrollmentInvalid, "VOICE_ENROLLMENT_INVALID"},
    {ErrorCode::VoiceEnrollmentClientUnavailable, "VOICE_ENROLLMENT_CLIENT_UNAVAILABLE"},
    {ErrorCode::VoiceEnrollmentRequestFailed, "VOICE_ENROLLMENT_REQUEST_FAILED"},
    {ErrorCode::VoiceEnrollmentRequestTimeout, "VOICE_ENROLLMENT_REQUEST_TIMEOUT"},
    {ErrorCode::VoiceEnrollmentRejected, "VOICE_ENROLLMENT_REJECTED"},
    {ErrorCode::VoiceEnrollmentResponseInvalid, "VOICE_ENROLLMENT_RESPONSE_INVALID"},
    // (end of the cable driver's installation, a voice's creation and its requests)
    // voice service requests whose result is unknown
    {ErrorCode::VoiceEnrollmentRequestFailedResultUnknown, "VOICE_ENROLLMENT_REQUEST_FAILED_RESULT_UNKNOWN"},
    {ErrorCode::VoiceEnrollmentRequestTimeoutResultUnknown, "VOICE_ENROLLMENT_REQUEST_TIMEOUT_RESULT_UNKNOWN"},
    {ErrorCode::VoiceEnrollmentRejectedResultUnknown, "VOICE_ENROLLMENT_REJECTED_RESULT_UNKNOWN"},
    {ErrorCode::VoiceEnrollmentResponseInvalidResultUnknown, "VOICE_ENROLLMENT_RESPONSE_INVALID_RESULT_UNKNOWN"},
    // (end of the voice service requests whose result is unknown)
    // the managed meeting's own steps
    {ErrorCode::RtcAccountUnavailable, "RTC_ACCOUNT_UNAVAILABLE"},
    {ErrorCode::RtcAppIdMismatch, "RTC_APP_ID_MISMATCH"},
    {ErrorCode::RtcBufferScope, "RTC_BUFFER_SCOPE"},
    {ErrorCode::RtcControlCredential, "RTC_CONTROL_CREDENTIAL"},
    {ErrorCode::RtcControlEncoding, "RTC_CONTROL_ENCODING"},
    {ErrorCode::RtcControlFrame, "RTC_CONTROL_FRAME"},
    {ErrorCode::RtcControlState, "RTC_CONTROL_STATE"},
    {ErrorCode::RtcControlWrite, "RTC_CONTROL_WRITE"},
    {ErrorCode::RtcCreateFailed, "RTC_CREATE_FAILED"},
    {ErrorCode::RtcCreateFrame, "RTC_CREATE_FRAME"},
    {ErrorCode::RtcCreateNotInitial, "RTC_CREATE_NOT_INITIAL"},
    {ErrorCode::RtcCreateRead, "RTC_CREATE_READ"},
    {ErrorCode::RtcCreateRejected, "RTC_CREATE_REJECTED"},
    {ErrorCode::RtcCreateScope, "RTC_CREATE_SCOPE"},
    {ErrorCode::RtcCreateSize, "RTC_CREATE_SIZE"},
    {ErrorCode::RtcDirectionAlreadyStarted, "RTC_DIRECTION_ALREADY_STARTED"},
    {ErrorCode::RtcDirectionNotReady, "RTC_DIRECTION_NOT_READY"},
    {ErrorCode::RtcDirectionScope, "RTC_DIRECTION_SCOPE"},
    {ErrorCode::RtcEndpoint, "RTC_ENDPOINT"},
    {ErrorCode::RtcEventClosed, "RTC_EVENT_CLOSED"},
    {ErrorCode::RtcEventGap, "RTC_EVENT_GAP"},
    {ErrorCode::RtcHeartbeatScope, "RTC_HEARTBEAT_SCOPE"},
    {ErrorCode::RtcInputScope, "RTC_INPUT_SCOPE"},
    {ErrorCode::RtcJoinFailed, "RTC_JOIN_FAILED"},
    {ErrorCode::RtcLeaseClosed, "RTC_LEASE_CLOSED"},
    {ErrorCode::RtcLeaseConnect, "RTC_LEASE_CONNECT"},
    {ErrorCode::RtcLeaseExpired, "RTC_LEASE_EXPIRED"},
    {ErrorCode::RtcLeaseState, "RTC_LEASE_STATE"},
    {ErrorCode::RtcLeaseTimeout, "RTC_LEASE_TIMEOUT"},
    {ErrorCode::RtcNotReady, "RTC_NOT_READY"},
    {ErrorCode::RtcPersonalVoiceRequiresLocalApi, "RTC_PERSONAL_VOICE_REQUIRES_LOCAL_API"},
    {ErrorCode::RtcPreparationFailed, "RTC_PREPARATION_FAILED"},
    {ErrorCode::RtcPreparationMedia, "RTC_PREPARATION_MEDIA"},
    {ErrorCode::RtcPreparationRevoked, "RTC_PREPARATION_REVOKED"},
    {ErrorCode::RtcPreparationStopped, "RTC_PREPARATION_STOPPED"},
    {ErrorCode::RtcPreviousStopTimeout, "RTC_PREVIOUS_STOP_TIMEOUT"},
    {ErrorCode::RtcPriceUnavailable, "RTC_PRICE_UNAVAILABLE"},
    {ErrorCode::RtcPrime, "RTC_PRIME"},
    {ErrorCode::RtcProviderUnsupported, "RTC_PROVIDER_UNSUPPORTED"},
    {ErrorCode::RtcReadyRevoked, "RTC_READY_REVOKED"},
    {ErrorCode::RtcReadyTicket, "RTC_READY_TICKET"},
    {ErrorCode::RtcRenewScope, "RTC_RENEW_SCOPE"},
    {ErrorCode::RtcRunEnded, "RTC_RUN_ENDED"},
    {ErrorCode::RtcSourceLanguage, "RTC_SOURCE_LANGUAGE"},
    {ErrorCode::RtcStartScopeChanged, "RTC_START_SCOPE_CHANGED"},
    {ErrorCode::RtcState, "RTC_STATE"},
    {ErrorCode::RtcStatusScope, "RTC_STATUS_SCOPE"},
    {ErrorCode::RtcStatusUnnegotiated, "RTC_STATUS_UNNEGOTIATED"},
    {ErrorCode::RtcVenueSessionId, "RTC_VENUE_SESSION_ID"},
    {ErrorCode::RtcVoiceUnsupported, "RTC_VOICE_UNSUPPORTED"},
    // (end of the managed meeting's own steps)
    // reference recordings, their preview and elevated launches
    {ErrorCode::ReferenceUnreadable, "REFERENCE_UNREADABLE"},
    {ErrorCode::ReferenceTooLarge, "REFERENCE_TOO_LARGE"},
    {ErrorCode::ReferenceNotUsable, "REFERENCE_NOT_USABLE"},
    {ErrorCode::ReferenceUnsupportedFormat, "REFERENCE_UNSUPPORTED_FORMAT"},
    {ErrorCode::ReferenceNoAudio, "REFERENCE_NO_AUDIO"},
    {ErrorCode::ReferenceRateTooLow, "REFERENCE_RATE_TOO_LOW"},
    {ErrorCode::ReferenceTooShort, "REFERENCE_TOO_SHORT"},
    {ErrorCode::ReferenceTooLong, "REFERENCE_TOO_LONG"},
    {ErrorCode::ReferenceUploadTooLarge, "REFERENCE_UPLOAD_TOO_LARGE"},
    {ErrorCode::ReferenceMicrophoneUnusable, "REFERENCE_MICROPHONE_UNUSABLE"},
    {ErrorCode::ReferenceStreamFailed, "REFERENCE_STREAM_FAILED"},
    {ErrorCode::ReferenceLostBlocks, "REFERENCE_LOST_BLOCKS"},
    {ErrorCode::ReferenceUnusableAudio, "REFERENCE_UNUSABLE_AUDIO"},
    {ErrorCode::ReferenceIncomplete, "REFERENCE_INCOMPLETE"},
    {ErrorCode::PreviewOutputUnavailable, "PREVIEW_OUTPUT_UNAVAILABLE"},
    {ErrorCode::PreviewLatencyUnavailable, "PREVIEW_LATENCY_UNAVAILABLE"},
    {ErrorCode::PreviewPlayerFailed, "PREVIEW_PLAYER_FAILED"},
    {ErrorCode::PreviewOutputEnded, "PREVIEW_OUTPUT_ENDED"},
    {ErrorCode::PreviewStalled, "PREVIEW_STALLED"},
    {ErrorCode::PreviewThreadFailed, "PREVIEW_THREAD_FAILED"},
    {ErrorCode::ElevatedLaunchNotStarted, "ELEVATED_LAUNCH_NOT_STARTED"},
    {ErrorCode::ElevatedLaunchNoProcess, "ELEVATED_LAUNCH_NO_PROCESS"},
    {ErrorCode::ElevatedLaunchTimedOut, "ELEVATED_LAUNCH_TIMED_OUT"},
    // (end of reference recordings, their preview and elevated launches)
    // the managed meeting's control lease
    {ErrorCode::LeaseEnded, "LEASE_ENDED"},
    {ErrorCode::LeaseClockBehind, "LEASE_CLOCK_BEHIND"},
    {ErrorCode::LeaseNoSuchTicket, "LEASE_NO_SUCH_TICKET"},
    {ErrorCode::LeaseScopeMismatch, "LEASE_SCOPE_MISMATCH"},
    {ErrorCode::LeaseFrameRefused, "LEASE_FRAME_REFUSED"},
    {ErrorCode::LeaseChallengeNotOutstanding, "LEASE_CHALLENGE_NOT_OUTSTANDING"},
    {ErrorCode::LeaseStaleChallenge, "LEASE_STALE_CHALLENGE"},
    {ErrorCode::LeaseTooManyChallenges, "LEASE_TOO_MANY_CHALLENGES"},
    {ErrorCode::LeaseNotReady, "LEASE_NOT_READY"},
    {ErrorCode::LeaseOverflow, "LEASE_OVERFLOW"},
    // (end of the managed meeting's control lease)
    // the JSON reader
    {ErrorCode::JsonSyntax, "JSON_SYNTAX"},
    {ErrorCode::JsonEof, "JSON_EOF"},
    {ErrorCode::JsonTrailing, "JSON_TRAILING"},
    {ErrorCode::JsonDuplicate, "JSON_DUPLICATE"},
    {ErrorCode::JsonDepth, "JSON_DEPTH"},
    {ErrorCode::JsonBom, "JSON_BOM"},
    {ErrorCode::JsonInvalidType, "JSON_INVALID_TYPE"},
    {ErrorCode::JsonInvalidValue, "JSON_INVALID_VALUE"},
    {ErrorCode::JsonInvalidLength, "JSON_INVALID_LENGTH"},
    {ErrorCode::JsonMissingField, "JSON_MISSING_FIELD"},
    {ErrorCode::JsonUnknownField, "JSON_UNKNOWN_FIELD"},
    {ErrorCode::JsonUnknownVariant, "JSON_UNKNOWN_VARIANT"},
    {ErrorCode::JsonData, "JSON_DATA"},
    // (end of the JSON reader)
    // the parts' own steps
    {ErrorCode::UiBackend, "UI_BACKEND"},
    {ErrorCode::UiFont, "UI_FONT"},
    {ErrorCode::UiWindow, "UI_WINDOW"},
    {ErrorCode::UiShow, "UI_SHOW"},
    {ErrorCode::InvalidOutputEventPage, "INVALID_OUTPUT_EVENT_PAGE"},
    {ErrorCode::InvalidInputSubmissionBatch, "INVALID_INPUT_SUBMISSION_BATCH"},
    {ErrorCode::ApiEncoding, "API_ENCODING"},
    {ErrorCode::ArchiveNotFound, "ARCHIVE_NOT_FOUND"},
    {ErrorCode::ArchivePermissionDenied, "ARCHIVE_PERMISSION_DENIED"},
    {ErrorCode::ArchiveIo, "ARCHIVE_IO"},
    {ErrorCode::ArchiveUnreadable, "ARCHIVE_UNREADABLE"},
    {ErrorCode::PlatformChild, "PLATFORM_CHILD"},
    {ErrorCode::AudioControllerClosed, "AUDIO_CONTROLLER_CLOSED"},
    {ErrorCode::AudioControllerStart, "AUDIO_CONTROLLER_START"},
    {ErrorCode::AudioThreadStart, "AUDIO_THREAD_START"},
    {ErrorCode::AudioEnumerate, "AUDIO_ENUMERATE"},
    {ErrorCode::AudioDeviceUnusable, "AUDIO_DEVICE_UNUSABLE"},
    {ErrorCode::AudioDeviceUnavailable, "AUDIO_DEVICE_UNAVAILABLE"},
    {ErrorCode::AudioDeviceAmbiguous, "AUDIO_DEVICE_AMBIGUOUS"},
    {ErrorCode::AudioStream, "AUDIO_STREAM"},
    {ErrorCode::AudioStreamClosed, "AUDIO_STREAM_CLOSED"},
    {ErrorCode::AudioFormat, "AUDIO_FORMAT"},
    {ErrorCode::AudioPlayback, "AUDIO_PLAYBACK"},
    {ErrorCode::CableRoutes, "CABLE_ROUTES"},
    {ErrorCode::CableDetect, "CABLE_DETECT"},
    {ErrorCode::CableResolve, "CABLE_RESOLVE"},
    {ErrorCode::CableCheck, "CABLE_CHECK"},
    {ErrorCode::CableFormat, "CABLE_FORMAT"},
    {ErrorCode::CableInstall, "CABLE_INSTALL"},
    {ErrorCode::ThreadSpawn, "THREAD_SPAWN"},
    {ErrorCode::Devices, "DEVICES"},
    {ErrorCode::Rtc, "RTC"},
    {ErrorCode::MicrophoneWorkerMissing, "MICROPHONE_WORKER_MISSING"},
    {ErrorCode::ListenOutputWorkerMissing, "LISTEN_OUTPUT_WORKER_MISSING"},
    {ErrorCode::ListenOutputWorkerClosed, "LISTEN_OUTPUT_WORKER_CLOSED"},
    {ErrorCode::MicrophoneMonitorClosed, "MICROPHONE_MONITOR_CLOSED"},
    {ErrorCode::ListenSourceNotTaken, "LISTEN_SOURCE_NOT_TAKEN"},
    {ErrorCode::ListenSourceWorkerMissing, "LISTEN_SOURCE_WORKER_MISSING"},
    {ErrorCode::BrowserUnavailable, "BROWSER_UNAVAILABLE"},
    {ErrorCode::CredentialsWrite, "CREDENTIALS_WRITE"},
    {ErrorCode::ServicePageInvalid, "SERVICE_PAGE_INVALID"},
    {ErrorCode::HifiCableNotReady, "HIFI_CABLE_NOT_READY"},
    {ErrorCode::CableRoutesNotPublished, "CABLE_ROUTES_NOT_PUBLISHED"},
    {ErrorCode::CableDetectionFailed, "CABLE_DETECTION_FAILED"},
    {ErrorCode::AudioHost, "AUDIO_HOST"},
    {ErrorCode::DriverSetup, "DRIVER_SETUP"},
    {ErrorCode::DriverSetupRefused, "DRIVER_SETUP_REFUSED"},
    // (end of the parts' own steps)
    // a channel's receive
    {ErrorCode::ChannelEmpty, "CHANNEL_EMPTY"},
    {ErrorCode::ChannelTimeout, "CHANNEL_TIMEOUT"},
    {ErrorCode::ChannelClosed, "CHANNEL_CLOSED"},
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
