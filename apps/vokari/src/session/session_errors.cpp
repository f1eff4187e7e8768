#include "session/session_errors.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include <fmt/format.h>

#include "vokari/providers/redact.hpp"

namespace vokari::app {

namespace {

using Advice = FailureAdvice;
using C = ErrorCode;

// What each code means to the user: its fixed text (the poor-network text where it has none) and
// what the user is asked to look at; a code without a row is the poor-network text on the
// connection. A code decides alone: the words of its detail are shown only where its text holds
// "{}". Whom the text is said of: the direction that reported it, the listen side whichever
// direction reported it (the user's own speakers), or the whole run, which no direction's prefix
// fits.
enum class Side : std::uint8_t { Reported, Listen, Run };
struct FailureRow {
    ErrorCode code;
    std::string_view text;  // may hold "{}" for the detail
    Advice advice;
    Side side = Side::Reported;
};

constexpr std::string_view kDeviceChanged = "音频设备已变化，请检查设备后重试";
constexpr std::string_view kAccountLapsed = "登录或使用授权已失效，请重新登录后重试";
constexpr std::string_view kDirectionOver = "本方向翻译服务已结束，可停止后重新开始";
constexpr std::string_view kNodeUnavailable = "所选翻译节点暂不可用，请稍后重试或选择其他节点";
constexpr std::string_view kSessionAtLimit = "本次翻译已达到时长上限，请重新开始";
constexpr std::string_view kBusy = "音频处理暂时繁忙，请稍后重试";

constexpr FailureRow kFailures[] = {
    {C::Unauthorized, kAccountLapsed, Advice::Account},
    {C::SessionRevoked, kAccountLapsed, Advice::Account},
    {C::AccountDisabled, kAccountLapsed, Advice::Account},
    // Said of a session that has stopped; while the other direction goes on, see below.
    {C::ProviderNoResponse, "翻译服务长时间没有回应，请重新开始", Advice::NoAnswer},
    {C::RtcInputFormat, kDeviceChanged, Advice::Devices},
    {C::RtcDecodeFormat, kDeviceChanged, Advice::Devices},
    {C::RtcOutputUnavailable, kDeviceChanged, Advice::Devices},
    {C::RtcOutputDeviceChanged, kDeviceChanged, Advice::Devices},
    // A device at another rate did not change: the user has to know what RTC needs of it.
    {C::RtcOutputRequires48k, "输出设备的采样率不是 48 kHz（RTC 翻译需要 48 kHz），请把它设为 48 kHz 后重试",
     Advice::Devices},
    {C::RtcMonitorRequires48k, "耳返设备的采样率不是 48 kHz（RTC 翻译需要 48 kHz），请把它设为 48 kHz 后重试",
     Advice::Devices},
    {C::RtcListenOutputRequires48k, "我的扬声器的采样率不是 48 kHz（RTC 翻译需要 48 kHz），请把它设为 48 kHz 后重试",
     Advice::Devices, Side::Listen},
    // A venue device that would not open is named by its role; the check's own findings by theirs.
    {C::AudioDeviceFailed, "无法打开所选会场音频设备，请检查会场麦克风和扬声器后重试", Advice::Devices},
    {C::VenueMicrophoneUnavailable, "所选会场麦克风不可用，请重新选择", Advice::Devices},
    {C::VenueSpeakerUnavailable, "所选会场扬声器不可用，请重新选择", Advice::Devices},
    {C::VenueSpeakersShared, "每路会场输出需要不同的物理扬声器，请重新选择", Advice::Devices},
    // The window's own lines for a chosen device that is not there, naming it.
    {C::MicrophoneUnavailable, "所选麦克风不可用：{}", Advice::Devices},
    {C::VoiceOutputUnavailable, "译语输出不可用：{}", Advice::Devices},
    {C::VenueCaptureInterrupted, "会场音频采集已中断，请检查麦克风后重新开始", Advice::Devices},
    {C::VirtualCablesRequired, {}, Advice::Devices},
    {C::InsufficientBalance, "余额不足，请充值后重试", Advice::Account},
    // A refused certificate: not the network's quality, but a network that may intercept.
    {C::ServiceIdentityUnverified, "无法验证翻译服务的身份，已拒绝连接：所在网络可能拦截了连接（{}）", Advice::Unverified},
    // A connection that timed out says where: the proxy's tunnel, or the service's first answer
    // once connected, each in the words its timeout is raised with (the attempt's own bound is
    // told by its stage, below).
    {C::WebsocketProxyTimeout, "通过 HTTP 代理连接翻译服务超时（WebSocket proxy connection timed out），请检查代理设置后重试",
     Advice::Connection},
    {C::ProviderSetupWriteTimeout, "已连接翻译服务，但会话设置未能及时发出（provider setup write timed out），请检查网络后重试",
     Advice::Connection},
    {C::ProviderSetupTimeout, "已连接翻译服务，但服务未及时确认会话设置（{}），请稍后重试", Advice::Connection},
    // Frames that break the protocol come from the service's side, not from a poor network.
    {C::ServiceDataUnreadable, "翻译服务发来了 Vokari 无法读取的数据，连接已断开（{}）", Advice::Service},
    {C::RtcDecodeBacklog, kBusy, Advice::Connection},
    {C::RtcInputBackpressure, kBusy, Advice::Connection},
    {C::RtcSpeakUnavailable, kDirectionOver, Advice::Service},
    {C::RtcListenUnavailable, kDirectionOver, Advice::Service},
    {C::TranslationDirectionEnded, kDirectionOver, Advice::Service},
    {C::MissingApiKey, "未配置 API Key，请检查服务与密钥", Advice::ServiceSettings},
    {C::ProviderKeyRejected, "API Key 被服务拒绝，请检查服务与密钥", Advice::ServiceSettings},
    {C::ProviderRefused, "翻译服务拒绝了请求：{}。请检查服务设置后重试", Advice::ServiceSettings},
    {C::QwenVoiceNotConfirmed, "千问未确认所选的音色模式，请在音色中改选系统音色后重试",
     Advice::ServiceSettings},
    // The RTC service's own limit, from its error message or its refusal of a creation.
    // Both end the whole run, not one direction of it.
    {C::RtcSessionLimit, kSessionAtLimit, Advice::SessionLimit, Side::Run},
    {C::SessionLimit, kSessionAtLimit, Advice::SessionLimit, Side::Run},
    // A node that refuses a meeting's creation while it drains or is full, as the relay's does:
    // the meeting of both directions is the node's.
    {C::NodeCapacity, kNodeUnavailable, Advice::Unavailable, Side::Run},
    {C::NodeDraining, kNodeUnavailable, Advice::Unavailable, Side::Run},
    {C::NodeNotReady, kNodeUnavailable, Advice::Unavailable, Side::Run},
    // The region chosen is not offered: another choice of it is what helps, never a later try
    // nor the key.
    {C::NodeNotOffered, "所选翻译节点未在当前配置中提供，请选择其他节点", Advice::Node, Side::Run},
    // The product's service's own words for what it turned away or closed, as it gave them.
    {C::ServiceAccountRefused, "{}", Advice::Account},
    // The account's own refusal of a start, in the words the window's own check shows.
    {C::StartNotAdmitted, "{}", Advice::Account},
    {C::ServiceBillingFailed, "{}", Advice::Service},
    {C::ServiceUpdateRequired, "{}", Advice::Service},
    {C::PreviousSessionSettling, "{}", Advice::Unavailable},
    {C::NodeStopped, "{}", Advice::Service},
    // The account's own words for a service the route does not offer and for credentials this
    // machine cannot read.
    {C::ProviderUnsupported, "{}", Advice::ServiceSettings},
    {C::CredentialsUnreadable, "{}", Advice::Account},
};

// The attempt's bound passed in one of its stages, named as the attempt names it.
struct StageText {
    std::string_view stage;
    std::string_view text;
};
constexpr StageText kAttemptTimeouts[] = {
    {"tcp", "连接翻译服务超时：TCP 连接未能建立（provider connection timed out），请检查网络后重试"},
    {"proxy", "连接翻译服务超时：HTTP 代理未完成连接（provider connection timed out），请检查代理设置后重试"},
    {"tls", "连接翻译服务超时：TLS 握手未完成（provider connection timed out），请检查网络后重试"},
    {"upgrade", "连接翻译服务超时：服务未完成 WebSocket 升级（provider connection timed out），请稍后重试"},
};
constexpr std::string_view kAttemptTimedOut = "连接翻译服务超时（provider connection timed out），请检查网络后重试";

std::string_view attempt_timeout_text(std::string_view stage) {
    for (const auto& row : kAttemptTimeouts) {
        if (row.stage == stage) return row.text;
    }
    return kAttemptTimedOut;
}

const FailureRow* failure_row(ErrorCode code) {
    const auto* row = std::find_if(std::begin(kFailures), std::end(kFailures),
                                   [&](const FailureRow& r) { return r.code == code; });
    return row == std::end(kFailures) ? nullptr : row;
}

// How older records spell codes that have a name now.
struct Spelling {
    std::string_view text;
    ErrorCode code;
};
constexpr Spelling kOlderSpellings[] = {
    {"会场音频采集已中断", C::VenueCaptureInterrupted},
    {"selected venue speaker is unavailable", C::VenueSpeakerUnavailable},
    // start failures stored before the account's failures led with their codes
    {"客户端版本与 Vokari 服务不兼容，请更新客户端", C::ServiceUpdateRequired},
    {"翻译节点协议不兼容，请更新客户端", C::ServiceUpdateRequired},
    {"不支持的供应商", C::ProviderUnsupported},
};

// Venue records stored before the device check's findings had codes of their own carry them as
// the whole detail of a device failure.
constexpr Spelling kOlderDeviceDetails[] = {
    {"selected venue speaker is unavailable", C::VenueSpeakerUnavailable},
    {"each venue output requires a different physical speaker", C::VenueSpeakersShared},
    {"所选会场麦克风不可用，请重新选择", C::VenueMicrophoneUnavailable},
};

constexpr std::string_view kNetworkText = "网络不佳或连接暂时异常，请重试";

ErrorCode code_named(std::string_view name) {
    if (const auto code = find_error_code(name)) return *code;
    for (const auto& s : kOlderSpellings) {
        if (s.text == name) return s.code;
    }
    return C::None;
}

// A run of "A"-"Z", "0"-"9" and "_", not empty.
bool is_error_code(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

std::optional<SessionErrorText> describe_session_failure(ErrorCode code, std::string_view detail, SessionGoesOn goes_on) {
    if (code == C::ProviderConnectionTimeout)
        return SessionErrorText{std::string(attempt_timeout_text(detail)), Advice::Connection};
    const FailureRow* row = failure_row(code);
    if (!row || row->text.empty()) return std::nullopt;
    // Only a session still running can be stopped.
    if (code == C::ProviderNoResponse && goes_on == SessionGoesOn::Yes) {
        return SessionErrorText{"翻译服务长时间没有回应，可停止后重新开始", row->advice};
    }
    // The service's own reason, in its own words, goes where the text has room for it.
    return SessionErrorText{fmt::format(fmt::runtime(row->text), detail), row->advice};
}

CodedFailure read_coded_failure(std::string_view message) {
    CodedFailure out;
    std::string_view rest = message;
    for (std::string_view candidate : {std::string_view("我说："), std::string_view("我听：")}) {
        if (rest.starts_with(candidate)) {
            out.prefix = candidate;
            rest.remove_prefix(candidate.size());
            break;
        }
    }
    std::string_view name = rest;
    out.detail = rest;
    const auto colon = rest.find(": ");
    const auto status = rest.find(" (HTTP ");
    if (colon != std::string_view::npos && is_error_code(rest.substr(0, colon))) {
        name = rest.substr(0, colon);
        out.detail = rest.substr(colon + 2);
    } else if (status != std::string_view::npos && rest.ends_with(")") && is_error_code(rest.substr(0, status))) {
        // A refused RTC or meeting request: "<code> (HTTP <status>)", as "NODE_DRAINING (HTTP 503)".
        name = rest.substr(0, status);
    }
    out.code = code_named(name);
    // A start failure stored in a session record before the code stood in front of it.
    if (out.code == C::None && out.detail.starts_with("missing api key for ")) out.code = C::MissingApiKey;
    if (out.code == C::AudioDeviceFailed) {
        for (const auto& older : kOlderDeviceDetails) {
            if (older.text == out.detail) out.code = older.code;
        }
    }
    return out;
}

SessionErrorText describe_failure(const Error& failure, SessionGoesOn goes_on) {
    const std::string detail = providers::translate::redact_secrets(failure.message);
    return describe_coded_failure(CodedFailure{{}, failure.code, detail}, goes_on);
}

SessionErrorText describe_stored_failure(ErrorCode code, std::string_view detail, std::string_view text) {
    if (code == C::None) return describe_session_error(text);
    const std::string words = providers::translate::redact_secrets(detail);
    return describe_coded_failure(CodedFailure{{}, code, words});
}

SessionErrorText describe_session_error(std::string_view message, SessionGoesOn goes_on) {
    const std::string redacted = providers::translate::redact_secrets(message);
    return describe_coded_failure(read_coded_failure(redacted), goes_on);
}

namespace {

// The prefix of the side the failure is said of; a failure said of no direction (a venue's, a
// stored one) gets none.
std::string side_prefix(const CodedFailure& failure) {
    const FailureRow* row = failure_row(failure.code);
    if (failure.prefix.empty() || !row || row->side == Side::Reported) return std::string(failure.prefix);
    return row->side == Side::Listen ? "我听：" : "";
}

}  // namespace

SessionErrorText describe_coded_failure(const CodedFailure& failure, SessionGoesOn goes_on) {
    const std::string prefix = side_prefix(failure);
    const std::string_view detail = failure.detail;
    if (auto described = describe_session_failure(failure.code, detail, goes_on)) {
        described->text.insert(0, prefix);
        return *std::move(described);
    }
    // A code without a text of its own decides alone: whatever its detail says, it is the
    // poor-network text with the code's own advice.
    if (failure.code != C::None) {
        const FailureRow* row = failure_row(failure.code);
        return {prefix + std::string(kNetworkText), row ? row->advice : Advice::Connection};
    }
    // No code: whatever its words say, nothing tells what to check beyond the connection.
    return {prefix + std::string(kNetworkText), Advice::Connection};
}

namespace {

FailureCard card_of(FailureAdvice advice) {
    switch (advice) {
        case Advice::Connection: return FailureCard::Connection;
        case Advice::Devices: return FailureCard::Devices;
        case Advice::ServiceSettings: return FailureCard::ServiceSettings;
        case Advice::Account: return FailureCard::Account;
        case Advice::Service: return FailureCard::Service;
        case Advice::SessionLimit: return FailureCard::SessionLimit;
        case Advice::Unavailable: return FailureCard::Unavailable;
        case Advice::NoAnswer: return FailureCard::NoAnswer;
        case Advice::Node: return FailureCard::Node;
        case Advice::Unverified: return FailureCard::Unverified;
    }
    return FailureCard::Connection;
}

}  // namespace

FailureCard failure_card_kind(FailureAdvice advice, FailureContext context) {
    if (advice != Advice::Connection || !context.meeting) return card_of(advice);
    if (context.managed_service) return context.started ? FailureCard::ConnectionLost : FailureCard::NoConnection;
    return context.started ? FailureCard::OwnKeyConnectionLost : FailureCard::Connection;
}



}  // namespace vokari::app
