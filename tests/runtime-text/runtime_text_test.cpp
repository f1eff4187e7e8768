#include "vokari/runtime_text/runtime_text.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rt = vokari::runtime_text;

namespace {

struct Case {
    std::string text;
    bool to_english;
    std::string expected;
};

class Translate : public ::testing::TestWithParam<Case> {};

TEST_P(Translate, GivesTheExpectedText) {
    const auto& c = GetParam();
    EXPECT_EQ(rt::translate_runtime_text(c.text, c.to_english), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Translate,
    ::testing::Values(
        // arguments translated through the row's own flag
        Case{"我说：正在翻译", true, "Speaking: Translating"},
        // an argument order that differs between the languages
        Case{"Vokari 服务 · UTC 09:00 — 10:00 · ¥1.00 每分钟 · 版本 7 · 用量单号 u1", true,
             "Vokari service · UTC 09:00 — 10:00 · per minute ¥1.00 · version 7 · usage u1"},
        // the code prefix stays; the rest is translated on its own
        Case{"MISSING_API_KEY: 缺少 qwen 的 API 密钥", true, "MISSING_API_KEY: missing api key for qwen"},
        Case{"ERROR_42: 保存设置失败：磁盘已满", true, "ERROR_42: Could not save settings: 磁盘已满"},
        // the account service's refusals of a sign-in code, as the English sign-in shows them
        Case{"INVALID_CODE: 验证码错误，还可尝试 4 次", true, "INVALID_CODE: Incorrect verification code. 4 attempts remaining"},
        Case{"INVALID_CODE: 验证码错误次数过多，请重新获取", true,
             "INVALID_CODE: Too many wrong verification codes; get a new one"},
        Case{"INVALID_CODE: 验证码无效或已过期", true, "INVALID_CODE: The verification code is invalid or has expired"},
        // a device fault during a session, with the device named as it was seen
        Case{"所选麦克风不可用，正在重试：设备未连接 · USB Mic", true,
             "The selected microphone is unavailable; retrying: Device disconnected · USB Mic"},
        Case{"音色功能暂不可用", true, "Voice features are unavailable for now"},
        // What the account service's failures say at start, in the account Parts' words.
        Case{"Vokari 服务端不可达", true, "Unable to reach the Vokari server"},
        Case{"服务请求失败：500 Internal Server Error", true, "Service request failed: 500 Internal Server Error"},
        // a session both directions ended, each named on its line
        Case{"我说：翻译服务长时间没有回应，请重新开始\n我听：翻译服务长时间没有回应，请重新开始", true,
             "Speaking: The translation service stopped answering. Start again.\nListening: The translation service "
             "stopped answering. Start again."},
        // the service's own fault, with the way out
        Case{"服务请求失败：500 Internal Server Error。Vokari 服务出现故障，请稍后重试", true,
             "Service request failed: 500 Internal Server Error. The Vokari service had a fault; try again later."},
        // the same fault inside a line that retries by itself: named, with no wait asked for
        Case{"暂时无法恢复登录状态：服务请求失败：502 Bad Gateway。Vokari 服务出现故障，正在重试…", true,
             "Could not restore your session yet: Service request failed: 502 Bad Gateway. The Vokari service had a "
             "fault. Retrying…"},
        // a reason that ends with its own full stop, put before the line's: one stop, either language
        Case{"暂时无法恢复登录状态：服务请求失败，请检查账号权限与配置，正在重试…", true,
             "Could not restore your session yet: Service request failed. Check account permissions and settings. "
             "Retrying…"},
        Case{"无法获取登录方式：账户状态已变化，请重试，正在重试…", true,
             "Could not get the sign-in options: Your account changed. Try again. Retrying…"},
        Case{"暂时无法恢复登录状态：翻译节点未开放。，正在重试…", true,
             "Could not restore your session yet: 翻译节点未开放. Retrying…"},
        Case{"账户状态已变化，请重试", true, "Your account changed. Try again."},
        Case{"翻译节点响应无效", true, "Invalid translation node response"},
        Case{"START_NOT_ADMITTED: 翻译已停止", true, "START_NOT_ADMITTED: Translation stopped"},
        Case{"NODE_NOT_OFFERED: 所选翻译节点未在当前配置中提供", true,
             "NODE_NOT_OFFERED: The selected translation node is not offered in the current configuration"},
        // a device back during a session, in the status line
        Case{"虚拟麦克风已恢复", true, "Virtual microphone is back"},
        Case{"会议音频已恢复", true, "Meeting audio is back"},
        // a scan that found no sound server answering, in the sound server's own words
        Case{"刷新音频来源失败，保留原选择：无法连接声音服务（PulseAudio），请确认它正在运行", true,
             "Could not refresh audio sources. Previous selection retained: Cannot reach the sound server (PulseAudio); "
             "check that it is running"},
        // a prefix with lower-case letters is no code
        Case{"Err: x", true, "Err: x"},
        // the separator fallback, including empty pieces
        Case{"我说 · 我听", true, "What I say · What I hear"},
        Case{" · ", true, " · "},
        Case{"", true, ""},
        Case{"", false, ""},
        Case{"no such text", true, "no such text"},
        // the first of several rows with one Chinese key wins
        Case{"我说", true, "What I say"},
        Case{"翻译服务", true, "Translation"},
        // English to Chinese: the longer Chinese literal wins, and common words keep their usual Chinese
        Case{"Back", false, "上一步"},
        Case{"Start", false, "开始翻译"},
        Case{"Translating", false, "正在翻译"},
        Case{"Stop", false, "停止"},
        Case{"Cancel", false, "取消"},
        Case{"Connecting", false, "正在连接"},
        Case{"Connection failed", false, "连接失败"},
        Case{"Configuration error", false, "配置错误"},
        Case{"Stopped", false, "已停止"},
        Case{"Idle", false, "空闲"},
        Case{"Speaking: Translating", false, "我说：正在翻译"},
        // letter case matters
        Case{"back", false, "back"},
        // fragments keep their edge white space
        Case{"我的麦克风：", true, "My microphone: "},
        Case{"让每一种声音，\n都被听见。", true, "Every voice.\nA shared world."}));

TEST(RuntimeTextPattern, ParsesPlaceholdersAndKeepsMalformedOnesAsText) {
    using Seg = rt::TextSegment;
    struct P {
        std::string pattern;
        std::vector<Seg> segments;
    };
    const std::vector<P> cases = {
        {"a{}b{}", {Seg{"a"}, Seg{0ull}, Seg{"b"}, Seg{1ull}}},
        {"{1}{}{+2}", {Seg{1ull}, Seg{0ull}, Seg{2ull}}},
        {"{{}", {Seg{"{{}"}}},
        {"x{-1}y", {Seg{"x{-1}y"}}},
        {"x{+}y", {Seg{"x{+}y"}}},
        {"x{99999999999999999999}", {Seg{"x{99999999999999999999}"}}},
        {"{0}tail{", {Seg{0ull}, Seg{"tail{"}}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::parse_text_pattern(c.pattern), c.segments) << c.pattern;
}

TEST(RuntimeTextTable, RowsKeepTheirNumbersAndPlaceholders) {
    auto rows = rt::runtime_text_rows();
    ASSERT_GE(rows.size(), 1020u);
    EXPECT_EQ(rows[90].zh, "我说");
    EXPECT_EQ(rows[90].en, "What I say");
    EXPECT_EQ(rows[91].en, "I speak");
    EXPECT_EQ(rows[70].en, "Other-side audio source: ");
    EXPECT_EQ(rows[869].en.substr(0, 1), " ");
    std::size_t with_placeholders = 0;
    std::size_t translating_args = 0;
    for (std::size_t i = 0; i < 1020; ++i) {
        with_placeholders += rows[i].zh.find('{') != std::string_view::npos;
        translating_args += rows[i].translate_args;
    }
    EXPECT_EQ(with_placeholders, 67u);
    // 29 of the table as first written, and "手机号 {0}", whose "已绑定" read Chinese in English.
    EXPECT_EQ(translating_args, 30u);
    EXPECT_TRUE(rows[786].translate_args);
    EXPECT_EQ(rt::translate_runtime_text("手机号 已绑定", true), "Phone Linked");
    EXPECT_EQ(rt::translate_runtime_text("手机号 138****0000", true), "Phone 138****0000");
}

TEST(RuntimeTextTranslate, NoBacktracking) {
    // "{0}；可复制链接后手动打开" takes the first occurrence of its literal; text left after it
    // fails the row instead of moving the capture on.
    const std::string twice = "x；可复制链接后手动打开；可复制链接后手动打开";
    EXPECT_EQ(rt::translate_runtime_text(twice, true), twice);
    EXPECT_EQ(rt::translate_runtime_text("x；可复制链接后手动打开", true), "x; copy the link to open it manually");
    EXPECT_EQ(rt::translate_runtime_text("a · b · 3 秒", true), "a · b · 3 s");
}

TEST(RuntimeTextTranslate, NestingStopsAtDepthFive) {
    // Each level peels one "我说：" through the row's translated argument.
    std::string text = "正在翻译";
    for (int i = 0; i < 6; ++i) text = "我说：" + text;
    EXPECT_EQ(rt::translate_runtime_text(text, true),
              "Speaking: Speaking: Speaking: Speaking: Speaking: 我说：正在翻译");
}

}  // namespace

namespace {

// An English side shared by rows of different meaning would send a common word back to the
// wrong Chinese: every plain row's English comes back to itself through Chinese (rows that
// repeat an earlier Chinese key are never reached from Chinese, so they are left out).
TEST(RuntimeTextTable, PlainEnglishSidesSurviveARoundTrip) {
    std::set<std::string_view> seen;
    for (const auto& row : rt::runtime_text_rows()) {
        if (!seen.insert(row.zh).second || row.en.find('{') != std::string_view::npos) continue;
        const auto zh = rt::translate_runtime_text(row.en, false);
        EXPECT_EQ(rt::translate_runtime_text(zh, true), row.en) << row.zh << " -> " << row.en << " -> " << zh;
    }
}

}  // namespace
