#include "session/session_errors.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include <fmt/format.h>

#include "vokari/account/node_selection.hpp"
#include "vokari/providers/redact.hpp"

namespace vokari::app {

namespace {

using Reason = ClientEventReason;
using providers::ProviderError;

struct CodeGroup {
    std::initializer_list<std::string_view> codes;
    Reason reason;
};

const std::array<CodeGroup, 9> kGeneralCodes = {{
    {{"RTC_SEND", "RTC_JOIN", "RTC_RECEIVE", "GATEWAY_NATIVE_FAILED"}, Reason::RtcSdk},
    {{"UNAUTHORIZED", "SESSION_REVOKED", "ACCOUNT_DISABLED"}, Reason::Authentication},
    {{"RTC_JOIN_TIMEOUT", "RTC_MEDIA_TIMEOUT", "RTC_READY_TIMEOUT", "RTC_PRIME_TIMEOUT", "RTC_CREATE_TIMEOUT",
      "RTC_CONTROL_TIMEOUT", "PROVIDER_TIMEOUT", "RTC_OTHER_DIRECTION_NOT_READY", "PROVIDER_NO_RESPONSE"},
     Reason::Timeout},
    {{"RTC_INPUT_CLOSED", "RTC_CONTROL_CLOSED", "RTC_SERVER_STOPPED"}, Reason::PeerClosed},
    {{"RTC_MEDIA_CONNECT"}, Reason::Network},
    {{"RTC_INPUT_FORMAT", "RTC_DECODE_FORMAT", "RTC_OUTPUT_UNAVAILABLE", "RTC_OUTPUT_REQUIRES_48K",
      "RTC_OUTPUT_DEVICE_CHANGED", "RTC_MONITOR_REQUIRES_48K", "AUDIO_DEVICE_FAILED"},
     Reason::Device},
    {{"RTC_INPUT_REVOKED", "RTC_OUTPUT_REVOKED", "RTC_PERMISSION_EXPIRED", "INSUFFICIENT_BALANCE"}, Reason::Permission},
    {{"RTC_DECODE_BACKLOG", "RTC_INPUT_BACKPRESSURE"}, Reason::Buffer},
    {{"RTC_SPEAK_UNAVAILABLE", "RTC_LISTEN_UNAVAILABLE", "RTC_ALL_DIRECTIONS_UNAVAILABLE"}, Reason::Unknown},
}};

using Advice = FailureAdvice;

struct FixedText {
    std::initializer_list<std::string_view> codes;
    std::string_view text;
    Advice advice;
};

const std::array<FixedText, 17> kFixedTexts = {{
    {{"MISSING_API_KEY"}, "未配置 API Key，请检查服务与密钥", Advice::ServiceSettings},
    {{"UNAUTHORIZED", "SESSION_REVOKED", "ACCOUNT_DISABLED"}, "登录或使用授权已失效，请重新登录后重试", Advice::Account},
    {{"RTC_INPUT_FORMAT", "RTC_DECODE_FORMAT", "RTC_OUTPUT_UNAVAILABLE", "RTC_OUTPUT_DEVICE_CHANGED"},
     "音频设备已变化，请检查设备后重试", Advice::Devices},
    // A device at another rate did not change: the user has to know what RTC needs of it.
    {{"RTC_OUTPUT_REQUIRES_48K"}, "输出设备的采样率不是 48 kHz（RTC 翻译需要 48 kHz），请把它设为 48 kHz 后重试",
     Advice::Devices},
    {{"RTC_MONITOR_REQUIRES_48K"}, "耳返设备的采样率不是 48 kHz（RTC 翻译需要 48 kHz），请把它设为 48 kHz 后重试",
     Advice::Devices},
    // The RTC service's own limit, from its error message or its refusal of a creation.
    {{"RTC_SESSION_LIMIT", "SESSION_LIMIT"}, "本次翻译已达到时长上限，请重新开始", Advice::SessionLimit},
    // A node that refuses a meeting's creation while it drains or is full, as the relay's does.
    {{"NODE_CAPACITY", "NODE_DRAINING", "NODE_NOT_READY"}, "所选翻译节点暂不可用，请稍后重试或选择其他节点",
     Advice::Unavailable},
    {{"PROVIDER_KEY_REJECTED"}, "API Key 被服务拒绝，请检查服务与密钥", Advice::ServiceSettings},
    {{"QWEN_VOICE_NOT_CONFIRMED"}, "千问未确认所选的音色模式，请在音色中改选系统音色后重试", Advice::ServiceSettings},
    {{"RTC_DECODE_BACKLOG", "RTC_INPUT_BACKPRESSURE"}, "音频处理暂时繁忙，请稍后重试", Advice::Connection},
    {{"INSUFFICIENT_BALANCE"}, "余额不足，请充值后重试", Advice::Account},
    {{"RTC_SPEAK_UNAVAILABLE", "RTC_LISTEN_UNAVAILABLE", "TRANSLATION_DIRECTION_ENDED"},
     "本方向翻译服务已结束，可停止后重新开始", Advice::Service},
    {{"会场音频采集已中断"}, "会场音频采集已中断，请检查麦克风后重新开始", Advice::Devices},
    {{"PROVIDER_REFUSED"}, "翻译服务拒绝了请求：{}。请检查服务设置后重试", Advice::ServiceSettings},
    // Said of a session that has stopped; while the other direction goes on, see below.
    {{"PROVIDER_NO_RESPONSE"}, "翻译服务长时间没有回应，请重新开始", Advice::NoAnswer},
    // The window's own lines for a chosen device that is not there, naming it.
    {{kMicrophoneMissingCode}, "所选麦克风不可用：{}", Advice::Devices},
    {{kVoiceOutputMissingCode}, "译语输出不可用：{}", Advice::Devices},
}};

struct UserPhrase {
    std::string_view phrase;
    Advice advice;
};

// Messages holding one of these were written for users already.
constexpr std::array<UserPhrase, 15> kUserPhrases = {{
    {"余额不足", Advice::Account},
    {"登录已失效", Advice::Account},
    {"登录或使用授权已失效", Advice::Account},
    {"密钥", Advice::ServiceSettings},
    {"麦克风", Advice::Devices},
    {"扬声器", Advice::Devices},
    {"音频设备", Advice::Devices},
    {"计费服务", Advice::Service},
    {"此账号", Advice::Account},
    {"不支持", Advice::ServiceSettings},
    {"请更新", Advice::Service},
    {"报价", Advice::Service},
    {"上一场翻译仍在结算", Advice::Unavailable},
    {"所选翻译节点不可用", Advice::Service},
    {"音色", Advice::ServiceSettings},
}};

constexpr std::string_view kNetworkText = "网络不佳或连接暂时异常，请重试";

// A venue device failure's words for the user: the check's own sentences name the device, and
// a device that would not open is named by its role.
std::string venue_device_text(std::string_view detail) {
    if (detail == "selected venue speaker is unavailable") return "所选会场扬声器不可用，请重新选择";
    if (detail == "each venue output requires a different physical speaker") return "每路会场输出需要不同的物理扬声器，请重新选择";
    if (detail.find("会场") != std::string_view::npos) return std::string(detail);
    return "无法打开所选会场音频设备，请检查会场麦克风和扬声器后重试";
}

bool contains(std::initializer_list<std::string_view> list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool is_error_code(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

std::string_view message_code_part(std::string_view message) {
    return message.substr(0, message.find(": "));
}

std::optional<SessionErrorReport> classify_session_error(const ProviderError& error) {
    using K = ProviderError::Kind;
    using providers::FailureCause;
    // What the service said of the user's key or settings is no network trouble.
    if (error.cause == FailureCause::KeyRejected) return SessionErrorReport{std::nullopt, Reason::Authentication};
    if (error.cause == FailureCause::ServiceRefused || error.cause == FailureCause::VoiceNotConfirmed) {
        return SessionErrorReport{std::nullopt, Reason::Provider};
    }
    switch (error.kind) {
        case K::SampleRateMismatch: return SessionErrorReport{std::nullopt, Reason::Device};
        case K::MissingApiKey: return SessionErrorReport{std::string(providers::kMissingApiKeyCode), Reason::Authentication};
        case K::Text:
        case K::Timeout:
            for (const auto& entry : providers::kTimeoutCodes) {
                if (error.text == entry.text) return SessionErrorReport{std::string(entry.code), Reason::Timeout};
            }
            return SessionErrorReport{std::nullopt, Reason::Network};
        case K::Message: break;
    }
    const std::string_view code = message_code_part(error.text);
    if (code == "RTC_START_CANCELLED" || code == "翻译已停止" || code == "本场翻译已停止，请重试") return std::nullopt;
    for (const auto& group : kGeneralCodes) {
        if (contains(group.codes, code)) return SessionErrorReport{std::string(code), group.reason};
    }
    if (code == account::kDiscoveryTimedOut) return SessionErrorReport{std::nullopt, Reason::Timeout};
    if (code == account::kDiscoveryUnreachable) return SessionErrorReport{std::nullopt, Reason::Network};
    return SessionErrorReport{std::nullopt, Reason::Protocol};
}

SessionErrorText describe_session_error(std::string_view message, SessionGoesOn goes_on) {
    const std::string redacted = providers::translate::redact_secrets(message);
    std::string_view rest = redacted;
    std::string_view prefix;
    for (std::string_view candidate : {std::string_view("我说："), std::string_view("我听：")}) {
        if (rest.starts_with(candidate)) {
            prefix = candidate;
            rest.remove_prefix(candidate.size());
            break;
        }
    }

    std::string_view code = rest;
    std::string_view detail = rest;
    const auto colon = rest.find(": ");
    const auto status = rest.find(" (HTTP ");
    if (colon != std::string_view::npos && is_error_code(rest.substr(0, colon))) {
        code = rest.substr(0, colon);
        detail = rest.substr(colon + 2);
    } else if (status != std::string_view::npos && rest.ends_with(")") && is_error_code(rest.substr(0, status))) {
        // A refused RTC or meeting request: "<code> (HTTP <status>)", as "NODE_DRAINING (HTTP 503)".
        code = rest.substr(0, status);
    }

    std::string text(kNetworkText);
    Advice advice = Advice::Connection;
    const auto fixed = std::find_if(kFixedTexts.begin(), kFixedTexts.end(),
                                    [&](const FixedText& entry) { return contains(entry.codes, code); });
    if (code == kAudioDeviceFailedCode) {
        text = venue_device_text(detail);
        advice = Advice::Devices;
    } else if (fixed != kFixedTexts.end()) {
        // The service's own reason, in its own words, goes where the text has room for it.
        text = fmt::format(fmt::runtime(fixed->text), detail);
        advice = fixed->advice;
        // Only a session still running can be stopped.
        if (goes_on == SessionGoesOn::Yes && code == "PROVIDER_NO_RESPONSE") text = "翻译服务长时间没有回应，可停止后重新开始";
    } else if (rest.starts_with("missing api key for ")) {
        // A start failure stored in a session record before the code stood in front of it.
        text = "未配置 API Key，请检查服务与密钥";
        advice = Advice::ServiceSettings;
    } else if (rest == "selected venue speaker is unavailable") {
        text = "所选会场扬声器不可用，请重新选择";
        advice = Advice::Devices;
    } else if (const auto phrase = std::find_if(
                   kUserPhrases.begin(), kUserPhrases.end(),
                   [&](const UserPhrase& p) { return detail.find(p.phrase) != std::string_view::npos; });
               phrase != kUserPhrases.end()) {
        text = detail;
        advice = phrase->advice;
    }
    return {std::string(prefix) + text, advice};
}

std::string session_error_message(std::string_view message, SessionGoesOn goes_on) {
    return describe_session_error(message, goes_on).text;
}

std::string_view advice_name(FailureAdvice advice) {
    switch (advice) {
        case Advice::Connection: return "connection";
        case Advice::Devices: return "devices";
        case Advice::ServiceSettings: return "service_settings";
        case Advice::Account: return "account";
        case Advice::Service: return "service";
        case Advice::SessionLimit: return "session_limit";
        case Advice::Unavailable: return "unavailable";
        case Advice::NoAnswer: return "no_answer";
    }
    return "connection";
}



}  // namespace vokari::app
