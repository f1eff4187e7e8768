#include "session/session_errors.hpp"

#include <gtest/gtest.h>

#include "vokari/providers/relay.hpp"
#include "vokari/runtime_text/runtime_text.hpp"

namespace {

using vokari::providers::ProviderError;

// What the window shows of a coded failure text.
std::string session_error_message(std::string_view message,
                                  vokari::app::SessionGoesOn goes_on = vokari::app::SessionGoesOn::No) {
    return vokari::app::describe_session_error(message, goes_on).text;
}

// What the stopped dialog asks the user to check comes with the text, from the same code or
// phrase: a refused key, the account or a limit is never the network.
TEST(SessionErrorMessage, EachFailureAsksForWhatItsCauseNeeds) {
    using vokari::app::describe_session_error;
    using A = vokari::app::FailureAdvice;
    const std::pair<const char*, A> cases[] = {
        {"我说：PROVIDER_KEY_REJECTED: HTTP error: 401 Unauthorized", A::ServiceSettings},
        {"我说：missing api key for QwenLiveTranslate", A::ServiceSettings},
        {"QWEN_VOICE_NOT_CONFIRMED: not echoed", A::ServiceSettings},
        {"我说：PROVIDER_REFUSED: Model not found", A::ServiceSettings},
        {"我听：UNAUTHORIZED: token rejected by node", A::Account},
        {"INSUFFICIENT_BALANCE", A::Account},
        {"CREDENTIALS_UNREADABLE: 登录凭据无法解密：文件已损坏，或由其他用户或密钥保护（Bad message）", A::Account},
        {"我说：PROVIDER_UNSUPPORTED: 不支持的供应商", A::ServiceSettings},
        {"SERVICE_UPDATE_REQUIRED: 翻译节点协议不兼容，请更新客户端", A::Service},
        {"我听：SESSION_LIMIT", A::SessionLimit},
        {"RTC_SESSION_LIMIT: deadline", A::SessionLimit},
        {"AUDIO_DEVICE_FAILED: selected venue speaker is unavailable", A::Devices},
        {"AUDIO_DEVICE_FAILED: cubeb stream could not be opened", A::Devices},
        {"NODE_DRAINING (HTTP 503)", A::Unavailable},
        {"我说：NODE_CAPACITY (HTTP 503)", A::Unavailable},
        {"PREVIOUS_SESSION_SETTLING: 上一场翻译仍在结算，请稍后重新开始", A::Unavailable},
        {"TRANSLATION_DIRECTION_ENDED: closed", A::Service},
        // The program ended it after the service went silent: no key or setting is to blame.
        {"我听：PROVIDER_NO_RESPONSE", A::NoAnswer},
        {"PROVIDER_NO_RESPONSE", A::NoAnswer},
        {"我说：RTC_OUTPUT_REQUIRES_48K: 44100", A::Devices},
        {"会场音频采集已中断", A::Devices},
        {"selected venue speaker is unavailable", A::Devices},
        {"RTC_JOIN_TIMEOUT: join took too long", A::Connection},
        {"HTTP error: 503 Service Unavailable", A::Connection},
        {"socket read failed", A::Connection},
        {"", A::Connection},
    };
    for (const auto& [message, advice] : cases) {
        const auto described = describe_session_error(message);
        EXPECT_EQ(described.advice, advice) << message;
    }
}

// A missing key is told by the code its failure carries: whatever the text after the code says,
// the user reads the same; a record stored before the code reads the same too.
TEST(SessionErrorMessage, AMissingKeyIsToldByItsCode) {
    using vokari::providers::ProviderKind;
    for (const auto kind : {ProviderKind::Doubao, ProviderKind::Qwen}) {
        const std::string coded = ProviderError::missing_api_key(kind).coded_text();
        EXPECT_TRUE(coded.starts_with("MISSING_API_KEY: ")) << coded;
        EXPECT_EQ(session_error_message("我说：" + coded), "我说：未配置 API Key，请检查服务与密钥");
    }
    EXPECT_EQ(session_error_message("我听：MISSING_API_KEY: 缺少千问的密钥"), "我听：未配置 API Key，请检查服务与密钥");
    EXPECT_EQ(session_error_message("MISSING_API_KEY"), "未配置 API Key，请检查服务与密钥");
    EXPECT_EQ(session_error_message("missing api key for DoubaoAst"), "未配置 API Key，请检查服务与密钥");
}

TEST(SessionErrorMessage, UserTexts) {
    struct Case {
        const char* message;
        const char* expected;
    };
    const Case cases[] = {
        {"我听：UNAUTHORIZED: token rejected by node", "我听：登录或使用授权已失效，请重新登录后重试"},
        {"RTC_JOIN_TIMEOUT: join took too long", "网络不佳或连接暂时异常，请重试"},
        {"我说：RTC_OUTPUT_REQUIRES_48K: 44100", "我说：输出设备的采样率不是 48 kHz（RTC 翻译需要 48 kHz），请把它设为 48 kHz 后重试"},
        {"我听：RTC_OUTPUT_DEVICE_CHANGED", "我听：音频设备已变化，请检查设备后重试"},
        {"INSUFFICIENT_BALANCE", "余额不足，请充值后重试"},
        {"TRANSLATION_DIRECTION_ENDED: closed", "本方向翻译服务已结束，可停止后重新开始"},
        {"会场音频采集已中断", "会场音频采集已中断，请检查麦克风后重新开始"},
        {"我听：PROVIDER_NO_RESPONSE", "我听：翻译服务长时间没有回应，请重新开始"},
        {"我说：missing api key for QwenLiveTranslate", "我说：未配置 API Key，请检查服务与密钥"},
        {"selected venue speaker is unavailable", "所选会场扬声器不可用，请重新选择"},
        // a venue device that failed is told by its code and named, never the network
        {"AUDIO_DEVICE_FAILED: selected venue speaker is unavailable", "所选会场扬声器不可用，请重新选择"},
        {"AUDIO_DEVICE_FAILED: 所选会场麦克风不可用，请重新选择", "所选会场麦克风不可用，请重新选择"},
        {"AUDIO_DEVICE_FAILED: each venue output requires a different physical speaker", "每路会场输出需要不同的物理扬声器，请重新选择"},
        {"AUDIO_DEVICE_FAILED: stream init failed", "无法打开所选会场音频设备，请检查会场麦克风和扬声器后重试"},
        // each service turning the key away, by the code its failure carries
        {"我说：PROVIDER_KEY_REJECTED: HTTP error: 401 Unauthorized", "我说：API Key 被服务拒绝，请检查服务与密钥"},
        {"我听：PROVIDER_KEY_REJECTED: API key not valid. Please pass a valid API key.",
         "我听：API Key 被服务拒绝，请检查服务与密钥"},
        {"HTTP error: 401 Unauthorized", "网络不佳或连接暂时异常，请重试"},
        {"HTTP error: 503 Service Unavailable", "网络不佳或连接暂时异常，请重试"},
        // any other refusal names the service's own reason and what to try
        {"我说：PROVIDER_REFUSED: Model not found", "我说：翻译服务拒绝了请求：Model not found。请检查服务设置后重试"},
        {"QWEN_VOICE_NOT_CONFIRMED: qwen selected voice mode was not confirmed by server",
         "千问未确认所选的音色模式，请在音色中改选系统音色后重试"},
        // the meeting service's own codes, bare or with the HTTP status; a limit ends the whole
        // run, so no direction's prefix goes before it
        {"我听：SESSION_LIMIT", "本次翻译已达到时长上限，请重新开始"},
        {"NODE_DRAINING (HTTP 503)", "所选翻译节点暂不可用，请稍后重试或选择其他节点"},
        {"NODE_CAPACITY (HTTP 503)", "所选翻译节点暂不可用，请稍后重试或选择其他节点"},
        {"node_draining (HTTP 503)", "网络不佳或连接暂时异常，请重试"},
        // the account's texts for users stay as they are, led by their code or stored before it
        {"我说：SERVICE_UPDATE_REQUIRED: 翻译节点协议不兼容，请更新客户端", "我说：翻译节点协议不兼容，请更新客户端"},
        {"PROVIDER_UNSUPPORTED: 不支持的供应商", "不支持的供应商"},
        {"客户端版本与 Vokari 服务不兼容，请更新客户端", "客户端版本与 Vokari 服务不兼容，请更新客户端"},
        // words without a code of ours are never shown, however user-like they read
        {"我说：余额不足，请前往网页充值", "我说：网络不佳或连接暂时异常，请重试"},
        {"NODE_REFUSED: 所选翻译节点不可用，请选择自动或稍后重试", "网络不佳或连接暂时异常，请重试"},
        // a lower-case letter or a space makes the part before ": " no code: the whole text counts
        {"Bad gateway: 麦克风 busy", "网络不佳或连接暂时异常，请重试"},
        {"RTC join: UNAUTHORIZED", "网络不佳或连接暂时异常，请重试"},
        {"socket read failed", "网络不佳或连接暂时异常，请重试"},
        {"", "网络不佳或连接暂时异常，请重试"},
        // the RTC side's own codes: the ear monitor's rate, the service's limit, a node that refuses a meeting
        {"我说：RTC_MONITOR_REQUIRES_48K", "我说：耳返设备的采样率不是 48 kHz（RTC 翻译需要 48 kHz），请把它设为 48 kHz 后重试"},
        {"SESSION_LIMIT", "本次翻译已达到时长上限，请重新开始"},
        {"SESSION_LIMIT (HTTP 429)", "本次翻译已达到时长上限，请重新开始"},
        {"NODE_DRAINING (HTTP 503)", "所选翻译节点暂不可用，请稍后重试或选择其他节点"},
        {"我听：NODE_CAPACITY (HTTP 503)", "所选翻译节点暂不可用，请稍后重试或选择其他节点"},
        {"Node draining (HTTP 503)", "网络不佳或连接暂时异常，请重试"},
    };
    for (const auto& c : cases) EXPECT_EQ(session_error_message(c.message), c.expected) << c.message;
}

// What the user can do next depends on whether the session still runs: a stopped one can only be
// started again, in either language; other texts read the same either way.
TEST(SessionErrorMessage, ASilentServiceAsksForWhatTheSessionsStateAllows) {
    using vokari::app::SessionGoesOn;
    struct Case {
        const char* message;
        SessionGoesOn goes_on;
        const char* chinese;
        const char* english;
    };
    const Case cases[] = {
        {"我说：PROVIDER_NO_RESPONSE", SessionGoesOn::No, "我说：翻译服务长时间没有回应，请重新开始",
         "Speaking: The translation service stopped answering. Start again."},
        {"我说：PROVIDER_NO_RESPONSE", SessionGoesOn::Yes, "我说：翻译服务长时间没有回应，可停止后重新开始",
         "Speaking: The translation service stopped answering. You can stop and start again."},
        {"PROVIDER_NO_RESPONSE", SessionGoesOn::No, "翻译服务长时间没有回应，请重新开始",
         "The translation service stopped answering. Start again."},
        {"我听：INSUFFICIENT_BALANCE", SessionGoesOn::Yes, "我听：余额不足，请充值后重试",
         "Listening: Insufficient balance. Recharge and try again."},
    };
    for (const auto& c : cases) {
        const std::string text = session_error_message(c.message, c.goes_on);
        EXPECT_EQ(text, c.chinese) << c.message;
        EXPECT_EQ(vokari::runtime_text::translate_runtime_text(text, true), c.english) << c.message;
    }
}

TEST(SessionErrorMessage, SecretsAreRedactedBeforeTheTextIsKept) {
    const auto text =
        session_error_message("我说：SERVICE_ACCOUNT_REFUSED: 密钥 rejected: Authorization: Bearer sk-live-123 x-api-key: abc");
    EXPECT_EQ(text.find("sk-live-123"), std::string::npos) << text;
    EXPECT_EQ(text.find("abc"), std::string::npos) << text;
    EXPECT_TRUE(text.starts_with("我说：密钥 rejected")) << text;
}

TEST(SessionErrorMessage, TheServiceReasonReadsInEnglishToo) {
    const auto english = vokari::runtime_text::translate_runtime_text(
        session_error_message("我说：PROVIDER_REFUSED: Model not found"), true);
    EXPECT_EQ(english, "Speaking: The translation service refused the request: Model not found. Check the service settings "
                       "and try again.");
}

TEST(SessionErrorMessage, EveryFixedTextHasAnEnglishForm) {
    for (const char* message :
         {"UNAUTHORIZED", "RTC_DECODE_FORMAT", "RTC_SESSION_LIMIT", "RTC_DECODE_BACKLOG", "INSUFFICIENT_BALANCE",
          "RTC_MONITOR_REQUIRES_48K", "RTC_OUTPUT_REQUIRES_48K: 44100", "SESSION_LIMIT", "NODE_DRAINING (HTTP 503)",
          "RTC_LISTEN_UNAVAILABLE", "会场音频采集已中断", "missing api key for x",
          "selected venue speaker is unavailable", "PROVIDER_KEY_REJECTED: HTTP error: 401 Unauthorized",
          "PROVIDER_REFUSED: Model not found", "QWEN_VOICE_NOT_CONFIRMED: x", "SESSION_LIMIT", "NODE_DRAINING (HTTP 503)",
          "AUDIO_DEVICE_FAILED: each venue output requires a different physical speaker",
          "AUDIO_DEVICE_FAILED: stream init failed", "other"}) {
        const auto english =
            vokari::runtime_text::translate_runtime_text("我听：" + session_error_message(message), true);
        EXPECT_TRUE(english.starts_with("Listening: ")) << english;
        EXPECT_EQ(english.find("\xE3\x80\x82"), std::string::npos) << english;  // no Chinese full stop left
        for (unsigned char c : english) EXPECT_LT(c, 0xE4) << english;           // no CJK ideograph left
    }
}

// Each kind of failure is told by its code alone: the code picks the text in both languages and
// the failure card's kind, whatever words its detail holds.
TEST(SessionFailure, EachKindIsToldByItsCode) {
    using vokari::ErrorCode;
    using vokari::app::describe_session_failure;
    using vokari::app::failure_card_kind;
    using vokari::app::FailureContext;
    using Card = vokari::app::FailureCard;
    using vokari::runtime_text::translate_runtime_text;
    struct Case {
        const char* kind;
        ErrorCode code;
        const char* detail;
        const char* chinese;
        const char* english;
        vokari::app::FailureCard card;
    };
    const Case cases[] = {
        {"device", ErrorCode::RtcOutputDeviceChanged, "", "音频设备已变化，请检查设备后重试",
         "The audio device changed. Check your devices and try again.", Card::Devices},
        {"missing microphone", ErrorCode::MicrophoneUnavailable, "USB Mic", "所选麦克风不可用：USB Mic",
         "Selected microphone unavailable: USB Mic", Card::Devices},
        {"missing output", ErrorCode::VoiceOutputUnavailable, "Speakers", "译语输出不可用：Speakers",
         "Translated-audio output unavailable: Speakers", Card::Devices},
        {"refused", ErrorCode::ProviderRefused, "Model not found", "翻译服务拒绝了请求：Model not found。请检查服务设置后重试",
         "The translation service refused the request: Model not found. Check the service settings and try again.",
         Card::ServiceSettings},
        {"key refused", ErrorCode::ProviderKeyRejected, "余额不足", "API Key 被服务拒绝，请检查服务与密钥",
         "The service refused the API key. Check your service and key.", Card::ServiceSettings},
        {"account", ErrorCode::SessionRevoked, "麦克风", "登录或使用授权已失效，请重新登录后重试",
         "Sign-in or usage authorisation has expired. Sign in again and try again.", Card::Account},
        {"balance", ErrorCode::InsufficientBalance, "0", "余额不足，请充值后重试",
         "Insufficient balance. Recharge and try again.", Card::Account},
        {"start not admitted", ErrorCode::StartNotAdmitted, "余额不足", "余额不足", "Insufficient balance", Card::Account},
        // The region chosen is not offered: the user can choose another, so it is no network
        // trouble, and no key of theirs is to blame.
        {"region not offered", ErrorCode::NodeNotOffered, "所选翻译节点未在当前配置中提供",
         "所选翻译节点未在当前配置中提供，请选择其他节点",
         "The selected translation node is not offered in the current configuration. Select another node.",
         Card::Node},
        {"service ended", ErrorCode::TranslationDirectionEnded, "closed", "本方向翻译服务已结束，可停止后重新开始",
         "The service has ended this translation direction. Stop and start again to retry.", Card::Service},
        {"limit", ErrorCode::RtcSessionLimit, "deadline", "本次翻译已达到时长上限，请重新开始",
         "This session reached its duration limit. Please start again.", Card::SessionLimit},
        {"unavailable", ErrorCode::NodeDraining, "", "所选翻译节点暂不可用，请稍后重试或选择其他节点",
         "The selected translation node is temporarily unavailable. Try again later or select another node.",
         Card::Unavailable},
        {"no answer", ErrorCode::ProviderNoResponse, "密钥", "翻译服务长时间没有回应，请重新开始",
         "The translation service stopped answering. Start again.", Card::NoAnswer},
        // Frames that break the protocol are the service's doing, never a poor network.
        {"unreadable data", ErrorCode::ServiceDataUnreadable, "The WebSocket frame payload was not valid utf8",
         "翻译服务发来了 Vokari 无法读取的数据，连接已断开（The WebSocket frame payload was not valid utf8）",
         "The translation service sent data Vokari could not read, so the connection was closed (The WebSocket frame "
         "payload was not valid utf8).",
         Card::Service},
    };
    for (const auto& c : cases) {
        const auto described = describe_session_failure(c.code, c.detail);
        ASSERT_TRUE(described) << c.kind;
        EXPECT_EQ(described->text, c.chinese) << c.kind;
        EXPECT_EQ(translate_runtime_text(described->text, true), c.english) << c.kind;
        // The card's kind does not depend on how the session ran, unless the connection failed.
        for (const bool started : {false, true}) {
            EXPECT_EQ(failure_card_kind(described->advice, FailureContext{true, true, started}), c.card) << c.kind;
        }
    }
}

// Whom a failure is said of, by its cause: the direction that reported it; the listen side for
// the user's own speakers, whichever direction's start found them at another rate; and no
// direction for what ends the whole run (a limit, a node that turns the meeting away).
TEST(SessionFailure, EachCauseIsSaidOfItsSide) {
    using vokari::ErrorCode;
    using vokari::runtime_text::translate_runtime_text;
    struct Case {
        const char* cause;
        const char* reported;  // the prefix of the direction that reported it
        ErrorCode code;
        const char* detail;
        const char* english;
    };
    const Case cases[] = {
        {"my speakers at 44.1 kHz, found by the speak side", "我说：", ErrorCode::RtcListenOutputRequires48k, "",
         "Listening: My speakers do not run at 48 kHz, which RTC translation needs. Set them to 48 kHz and try again."},
        {"my speakers at 44.1 kHz, found by the listen side", "我听：", ErrorCode::RtcListenOutputRequires48k, "",
         "Listening: My speakers do not run at 48 kHz, which RTC translation needs. Set them to 48 kHz and try again."},
        {"the virtual microphone's output at 44.1 kHz", "我说：", ErrorCode::RtcOutputRequires48k, "",
         "Speaking: The output device does not run at 48 kHz, which RTC translation needs. Set it to 48 kHz and try "
         "again."},
        {"the meeting service's limit", "我说：", ErrorCode::SessionLimit, "",
         "This session reached its duration limit. Please start again."},
        {"the RTC session's deadline", "我听：", ErrorCode::RtcSessionLimit, "deadline",
         "This session reached its duration limit. Please start again."},
        {"a draining node", "我说：", ErrorCode::NodeDraining, "NODE_DRAINING (HTTP 503)",
         "The selected translation node is temporarily unavailable. Try again later or select another node."},
        {"a node not offered", "我说：", ErrorCode::NodeNotOffered, "所选翻译节点未在当前配置中提供",
         "The selected translation node is not offered in the current configuration. Select another node."},
        {"a refused key stays the reporting side's", "我听：", ErrorCode::ProviderKeyRejected, "401",
         "Listening: The service refused the API key. Check your service and key."},
    };
    for (const auto& c : cases) {
        const auto described = vokari::app::describe_coded_failure({c.reported, c.code, c.detail});
        EXPECT_EQ(translate_runtime_text(described.text, true), c.english) << c.cause;
        // A failure said of no direction (a venue's) stays without a prefix.
        const auto alone = vokari::app::describe_coded_failure({"", c.code, c.detail});
        EXPECT_FALSE(alone.text.starts_with("我说：") || alone.text.starts_with("我听：")) << c.cause;
    }
}

// A connection that timed out says in which stage: the attempt's bound by the stage it passed in,
// the proxy's own bound, and the service's first answer once connected; each names the words its
// timeout is raised with, and the card stays a connection's.
TEST(SessionFailure, ATimedOutConnectionSaysWhichStage) {
    using vokari::ErrorCode;
    using vokari::runtime_text::translate_runtime_text;
    using A = vokari::app::FailureAdvice;
    const auto attempt = [](const char* stage) {
        ProviderError timed_out = ProviderError::network("provider connection timed out").coded(ErrorCode::ProviderConnectionTimeout);
        timed_out.reason = stage;
        return timed_out;
    };
    struct Case {
        const char* stage;
        ProviderError failure;
        const char* english;
    };
    const Case cases[] = {
        {"TCP", attempt("tcp"),
         "Speaking: Connecting to the translation service timed out: the TCP connection was not established (provider "
         "connection timed out). Check the network and try again."},
        {"proxy, in the attempt's bound", attempt("proxy"),
         "Speaking: Connecting to the translation service timed out: the HTTP proxy did not complete the connection "
         "(provider connection timed out). Check the proxy settings and try again."},
        {"TLS", attempt("tls"),
         "Speaking: Connecting to the translation service timed out: the TLS handshake did not finish (provider "
         "connection timed out). Check the network and try again."},
        {"upgrade", attempt("upgrade"),
         "Speaking: Connecting to the translation service timed out: the service did not complete the WebSocket "
         "upgrade (provider connection timed out). Try again later."},
        {"no stage known", attempt(""),
         "Speaking: Connecting to the translation service timed out (provider connection timed out). Check the network "
         "and try again."},
        {"proxy, in its own bound",
         ProviderError::network("WebSocket proxy connection timed out").coded(ErrorCode::WebsocketProxyTimeout),
         "Speaking: Connecting to the translation service through the HTTP proxy timed out (WebSocket proxy connection "
         "timed out). Check the proxy settings and try again."},
        {"first message written",
         ProviderError::timeout("provider setup write timed out").coded(ErrorCode::ProviderSetupWriteTimeout),
         "Speaking: Connected to the translation service, but the session set-up could not be sent in time (provider "
         "setup write timed out). Check the network and try again."},
        {"first message answered",
         ProviderError::timeout("gemini session setup timed out").coded(ErrorCode::ProviderSetupTimeout),
         "Speaking: Connected to the translation service, but it did not confirm the session set-up in time (gemini "
         "session setup timed out). Try again later."},
    };
    for (const auto& c : cases) {
        const auto described = vokari::app::describe_coded_failure({"我说：", c.failure.code, c.failure.detail()});
        EXPECT_EQ(translate_runtime_text(described.text, true), c.english) << c.stage;
        EXPECT_EQ(described.advice, A::Connection) << c.stage;
        // A session record keeps the code and the detail: read back, it says the same.
        const auto stored = vokari::app::describe_stored_failure(c.failure.code, c.failure.detail(), c.failure.coded_text());
        EXPECT_EQ("我说：" + stored.text, described.text) << c.stage;
    }
}

// A refused certificate (another host's, an expired one, an unknown authority's) is told as an
// identity that could not be verified, with OpenSSL's reason, never as a poor network.
TEST(SessionFailure, ARefusedCertificateIsAnUnverifiedIdentity) {
    using vokari::runtime_text::translate_runtime_text;
    for (const char* reason : {"hostname mismatch", "certificate has expired", "unable to get local issuer certificate"}) {
        const std::string detail = std::string("TLS error: certificate verify failed (SSL routines): ") + reason;
        const auto described = vokari::app::describe_session_error("我说：SERVICE_IDENTITY_UNVERIFIED: " + detail);
        EXPECT_EQ(described.text, "我说：无法验证翻译服务的身份，已拒绝连接：所在网络可能拦截了连接（" + detail + "）") << reason;
        EXPECT_EQ(translate_runtime_text(described.text, true),
                  "Speaking: The translation service's identity could not be verified, so the connection was refused: "
                  "the network may be intercepting connections (" + detail + ").")
            << reason;
        EXPECT_EQ(described.text.find("网络不佳"), std::string::npos) << reason;
        // Its card neither says the network is poor nor asks for the key, on either road.
        for (const bool managed : {false, true}) {
            EXPECT_EQ(vokari::app::failure_card_kind(described.advice, vokari::app::FailureContext{true, managed, false}),
                      vokari::app::FailureCard::Unverified)
                << reason;
        }
    }
}

// A venue device failure is told by its code: words in its detail that look like the check's own
// findings no longer pick the text, in either language.
TEST(SessionFailure, AVenueDeviceIsToldByItsCodeNotItsWords) {
    using vokari::runtime_text::translate_runtime_text;
    struct Case {
        const char* message;
        const char* chinese;
        const char* english;
    };
    const Case cases[] = {
        {"AUDIO_DEVICE_FAILED: 会场扬声器 stream error", "无法打开所选会场音频设备，请检查会场麦克风和扬声器后重试",
         "The selected venue audio device could not be opened. Check the venue microphone and speakers, then try again."},
        {"AUDIO_DEVICE_FAILED: selected venue speaker is unavailable (busy)",
         "无法打开所选会场音频设备，请检查会场麦克风和扬声器后重试",
         "The selected venue audio device could not be opened. Check the venue microphone and speakers, then try again."},
        {"VENUE_SPEAKER_UNAVAILABLE: headset_b", "所选会场扬声器不可用，请重新选择",
         "The selected venue speaker is unavailable. Choose another one."},
        {"VENUE_MICROPHONE_UNAVAILABLE: stream init failed", "所选会场麦克风不可用，请重新选择",
         "The selected venue microphone is unavailable. Choose another input."},
        {"VENUE_SPEAKERS_SHARED: 所选会场扬声器不可用", "每路会场输出需要不同的物理扬声器，请重新选择",
         "Each venue output needs a different physical speaker. Choose again."},
    };
    for (const auto& c : cases) {
        const auto described = vokari::app::describe_session_error(c.message);
        EXPECT_EQ(described.text, c.chinese) << c.message;
        EXPECT_EQ(described.advice, vokari::app::FailureAdvice::Devices) << c.message;
        EXPECT_EQ(translate_runtime_text(described.text, true), c.english) << c.message;
    }
}

// What the product's service said when it turned a session away or closed it reaches the user in
// its own words, asking for what the code it carries says: from the relay's answer to the text
// and advice the window shows, words alone decide nothing.
TEST(SessionFailure, TheServicesRefusalsAreToldByTheirCodes) {
    using vokari::providers::CloseFrame;
    using vokari::providers::UpgradeFailure;
    using A = vokari::app::FailureAdvice;
    namespace runtime = vokari::providers::runtime;
    auto refused = [](unsigned status, const char* code) {
        return runtime::managed_http_error_message(
            UpgradeFailure{"HTTP error", UpgradeFailure::Refusal{status, std::string(R"({"code":")") + code + "\"}"}},
            true);
    };
    auto closed = [](const char* reason) { return runtime::managed_close_failure(CloseFrame{4001, reason}); };
    struct Case {
        ProviderError failure;
        const char* shown;
        A advice;
    };
    const Case cases[] = {
        {refused(401, "SESSION_REVOKED"), "我听：登录已失效，请重新登录", A::Account},
        {refused(403, "MOBILE_NOT_ENABLED"), "我听：此账号暂未开放面对面翻译", A::Account},
        {refused(402, "INSUFFICIENT_BALANCE"), "我听：余额不足，请充值后重试", A::Account},
        {refused(409, "SESSION_RUN_CONFLICT"), "我听：上一场翻译仍在结算，请稍后重新开始", A::Unavailable},
        {refused(409, "MOBILE_PRICE_CHANGED"), "我听：手机翻译报价已变更，请重新选择模型", A::Service},
        {refused(426, "MOBILE_UPDATE_REQUIRED"), "我听：请更新手机应用后重试", A::Service},
        // a draining node turns the whole meeting away, not one direction
        {refused(503, "NODE_DRAINING"), "所选翻译节点暂不可用，请稍后重试或选择其他节点", A::Unavailable},
        {closed("BILLING_UNAVAILABLE"), "我听：计费服务暂不可用，翻译连接已中断，请稍后重试", A::Service},
        {closed("INSUFFICIENT_BALANCE"), "我听：余额不足，翻译已停止，请充值后重试", A::Account},
        {closed("NODE_LEASE_EXPIRED"), "我听：翻译节点已停止服务，请重新开始翻译", A::Service},
        {closed("SESSION_REVOKED"), "我听：登录或使用授权已失效，请重新登录后重试", A::Account},
    };
    for (const auto& c : cases) {
        const auto described = vokari::app::describe_session_error("我听：" + c.failure.coded_text());
        EXPECT_EQ(described.text, c.shown) << c.failure.coded_text();
        EXPECT_EQ(described.advice, c.advice) << c.failure.coded_text();
    }
    // The code decides, whatever the words say; words that once picked the advice pick nothing.
    const std::pair<const char*, A> misleading[] = {
        {"SERVICE_BILLING_FAILED: 余额不足", A::Service},
        {"SERVICE_ACCOUNT_REFUSED: 计费服务暂不可用", A::Account},
        {"PREVIOUS_SESSION_SETTLING: 此账号", A::Unavailable},
        {"RTC_JOIN_TIMEOUT: 余额不足", A::Connection},
        {"我说：PROVIDER_WRITE_TIMEOUT: 密钥", A::Connection},
        {"VIRTUAL_CABLES_REQUIRED: 登录已失效", A::Devices},
        {"SERVICE_UPDATE_REQUIRED: 余额不足", A::Service},
        {"PROVIDER_UNSUPPORTED: 麦克风", A::ServiceSettings},
        {"我说：余额不足，请前往网页充值", A::Connection},
        {"Bad gateway: 麦克风 busy", A::Connection},
        {"登录凭据无法解密：由其他用户或密钥保护", A::Connection},
        {"此账号暂未开放面对面翻译", A::Connection},
        {"计费服务暂不可用，翻译连接已中断，请稍后重试", A::Connection},
        {"上一场翻译仍在结算，请稍后重新开始", A::Connection},
    };
    for (const auto& [message, advice] : misleading) {
        EXPECT_EQ(vokari::app::describe_session_error(message).advice, advice) << message;
    }
}

// A session record keeps a failure's code and words beside its coded text: told by them, it reads
// as a record written before codes were kept reads by its text; the code decides, not the text
// beside it. A failure whose text never carried its code is told by the code, as the window told
// it while the session ran.
TEST(SessionFailure, AStoredFailureIsToldByItsCodeAsAnOlderRecordByItsText) {
    using vokari::ErrorCode;
    using vokari::app::describe_stored_failure;
    using A = vokari::app::FailureAdvice;
    struct Case {
        ProviderError failure;
        const char* shown;
        A advice;
    };
    const Case cases[] = {
        {ProviderError::missing_api_key(vokari::providers::ProviderKind::Qwen), "未配置 API Key，请检查服务与密钥",
         A::ServiceSettings},
        {ProviderError::message_error("HTTP error: 401 Unauthorized").refused(ErrorCode::ProviderKeyRejected),
         "API Key 被服务拒绝，请检查服务与密钥", A::ServiceSettings},
        {ProviderError::message_error("HTTP error: 400").refused(ErrorCode::ProviderRefused, "Model not found"),
         "翻译服务拒绝了请求：Model not found。请检查服务设置后重试", A::ServiceSettings},
        {ProviderError::message_error("翻译节点已停止服务，请重新开始翻译").coded(ErrorCode::NodeStopped),
         "翻译节点已停止服务，请重新开始翻译", A::Service},
        {ProviderError::message_error("余额不足").coded(ErrorCode::InsufficientBalance), "余额不足，请充值后重试",
         A::Account},
        {ProviderError::message_error("SESSION_LIMIT").coded(ErrorCode::SessionLimit),
         "本次翻译已达到时长上限，请重新开始", A::SessionLimit},
        {ProviderError::timeout("provider write timed out").coded(ErrorCode::ProviderWriteTimeout),
         "网络不佳或连接暂时异常，请重试", A::Connection},
    };
    for (const auto& c : cases) {
        const std::string text = c.failure.coded_text();
        const auto by_code = describe_stored_failure(c.failure.code, c.failure.detail(), text);
        const auto by_text = describe_stored_failure(ErrorCode::None, "", text);
        EXPECT_EQ(by_code.text, c.shown) << text;
        EXPECT_EQ(by_code.advice, c.advice) << text;
        EXPECT_EQ(by_text.text, c.shown) << text;
        EXPECT_EQ(by_text.advice, c.advice) << text;
    }
    // The code decides, whatever the text beside it says, and its words are redacted.
    EXPECT_EQ(describe_stored_failure(ErrorCode::InsufficientBalance, "", "PROVIDER_KEY_REJECTED: x").text,
              "余额不足，请充值后重试");
    EXPECT_EQ(describe_stored_failure(ErrorCode::MicrophoneUnavailable, "mic key=abc", "").text,
              "所选麦克风不可用：mic key=<redacted>");
    const ProviderError silent = ProviderError::timeout("no answer").coded(ErrorCode::ProviderNoResponse);
    EXPECT_EQ(describe_stored_failure(silent.code, silent.detail(), silent.coded_text()).text,
              "翻译服务长时间没有回应，请重新开始");
}

// A connection failure has no text of its own; the card tells a lost connection from one never
// reached, on the Vokari service and on one's own key, and a venue keeps the plain kind.
TEST(SessionFailure, AConnectionIsLostOrNeverReached) {
    using vokari::ErrorCode;
    using vokari::app::FailureContext;
    using A = vokari::app::FailureAdvice;
    using Card = vokari::app::FailureCard;
    for (const ErrorCode code : {ErrorCode::RtcJoinTimeout, ErrorCode::RtcMediaConnect, ErrorCode::None}) {
        EXPECT_FALSE(vokari::app::describe_session_failure(code, "余额不足")) << int(code);
    }
    struct Case {
        FailureContext context;
        Card card;
    };
    const Case cases[] = {
        {{true, true, true}, Card::ConnectionLost},
        {{true, true, false}, Card::NoConnection},
        {{true, false, true}, Card::OwnKeyConnectionLost},
        {{true, false, false}, Card::Connection},
        {{false, true, true}, Card::Connection},
        {{false, false, false}, Card::Connection},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vokari::app::failure_card_kind(A::Connection, c.context), c.card)
            << c.context.meeting << c.context.managed_service << c.context.started;
    }
}

// A coded text is read once: its direction, its code and its detail; a text that only looks like
// a failure's words carries no code.
TEST(SessionFailure, ACodedTextIsReadOnce) {
    using vokari::ErrorCode;
    struct Case {
        const char* message;
        const char* prefix;
        ErrorCode code;
        const char* detail;
    };
    const Case cases[] = {
        {"我说：PROVIDER_REFUSED: Model not found", "我说：", ErrorCode::ProviderRefused, "Model not found"},
        {"我听：NODE_CAPACITY (HTTP 503)", "我听：", ErrorCode::NodeCapacity, "NODE_CAPACITY (HTTP 503)"},
        {"MICROPHONE_UNAVAILABLE: USB Mic", "", ErrorCode::MicrophoneUnavailable, "USB Mic"},
        {"RTC_START_CANCELLED", "", ErrorCode::StartCancelled, "RTC_START_CANCELLED"},
        {"UNKNOWN_THING: x", "", ErrorCode::None, "x"},
        {"the microphone MICROPHONE_UNAVAILABLE", "", ErrorCode::None, "the microphone MICROPHONE_UNAVAILABLE"},
        {"rtc_join: lower case", "", ErrorCode::None, "rtc_join: lower case"},
        // a record stored before a missing key's code stood in front of its words
        {"我说：missing api key for QwenLiveTranslate", "我说：", ErrorCode::MissingApiKey,
         "missing api key for QwenLiveTranslate"},
    };
    for (const auto& c : cases) {
        const auto read = vokari::app::read_coded_failure(c.message);
        EXPECT_EQ(read.prefix, c.prefix) << c.message;
        EXPECT_EQ(read.code, c.code) << c.message;
        EXPECT_EQ(read.detail, c.detail) << c.message;
        // Carried on as an Error of what was read, it tells the user what its text told.
        const vokari::Error failure(read.code, std::string(read.detail));
        EXPECT_EQ(failure.code, c.code) << c.message;
        const auto described = vokari::app::describe_failure(failure);
        const auto from_text = vokari::app::describe_session_error(c.message);
        // The prefix read goes before it, unless the failure ends the whole run (said of no
        // direction, as EachCauseIsSaidOfItsSide shows).
        const std::string side = from_text.text.starts_with(c.prefix) ? c.prefix : "";
        EXPECT_EQ(side + described.text, from_text.text) << c.message;
        EXPECT_EQ(described.advice, from_text.advice) << c.message;
    }
    // Every code's name reads back as the code.
    for (const auto& entry : vokari::kErrorCodeNames) {
        EXPECT_EQ(vokari::find_error_code(entry.name), entry.code) << entry.name;
        EXPECT_EQ(vokari::error_code_name(entry.code), entry.name);
    }
}

}  // namespace

