// The directions' recovery line, the account identity line and the microphone follower key.
#include "account/account_identity.hpp"
#include "session/window/audio_controls.hpp"
#include "session/direction_status.hpp"

#include <gtest/gtest.h>

namespace {

using namespace vokari;
using namespace std::chrono_literals;
using engine::StatusKind;

// The defaults let a case name only what its text depends on; a time matters for Recovered, the
// two counts for Retrying.
engine::DirectionStatusRecord record(std::optional<StatusKind> kind, std::uint64_t generation, bool live,
                                     engine::Clock::time_point since = {}, std::uint8_t attempt = 0,
                                     std::uint8_t total = 0) {
    // Filled by position in the order of the struct's fields, which differs from the parameters
    // above. attempt and total have the same type, so swapping them would still compile and turn
    // (2/5) into (5/2).
    return {since, generation, live, kind, attempt, total};
}

TEST(DirectionStatusText, LinesByStateGenerationAndLanguage) {
    // Read once and used for both the records and the call, so the ages are exactly 3 s and 5 s
    // however slow the machine is.
    const auto now = engine::Clock::now();
    struct Case {
        const char* what;
        // Speak comes first and listen second; the expected texts depend on this order.
        std::array<engine::DirectionStatusRecord, 2> records;
        bool english;
        const char* text;
        bool warning;
    };
    // A recovery still shows after 3 s and is gone at 5 s. For a failed listen direction the live
    // flag of the other one picks the text: speak live gives "keeps running", speak not live gives
    // "waiting", and both are warnings.
    const std::vector<Case> cases{
        {"both recovered 3 s ago",
         {record(StatusKind::Recovered, 1, true, now - 3s), record(StatusKind::Recovered, 1, true, now - 3s)},
         false, "我说已恢复\n我听已恢复", false},
        {"recovered 5 s ago",
         {record(StatusKind::Recovered, 1, true, now - 5s), record(std::nullopt, 1, true)}, false, "", false},
        {"retrying", {record(StatusKind::Retrying, 1, true, now, 2, 5), record(std::nullopt, 1, true)}, true,
         "Speak connection interrupted, recovering (2/5)", true},
        {"listen failed, speak runs",
         {record(std::nullopt, 1, true), record(StatusKind::Unavailable, 1, false)}, false, "我听恢复失败，我说继续运行",
         true},
        {"listen failed, speak stopped",
         {record(std::nullopt, 1, false), record(StatusKind::Unavailable, 1, false)}, false,
         "我听准备失败，等待另一方向就绪", true},
        {"older generation", {record(StatusKind::Unavailable, 0, false), record(std::nullopt, 1, true)}, false, "",
         false},
    };
    for (const auto& c : cases) {
        // {1, 1} are the current generations of the two directions. The record with generation 0
        // is therefore out of date, and its failure yields no text and no warning.
        const auto s = wiring::direction_status_text(c.records, {1, 1}, c.english, now);
        EXPECT_EQ(s.text, c.text) << c.what;
        EXPECT_EQ(s.warning, c.warning) << c.what;
    }
}

TEST(AccountIdentityText, PartsInOrder) {
    struct Case {
        std::vector<std::string> methods;
        std::optional<std::string> email;
        std::optional<std::string> phone;
        const char* text;
    };
    // Google brings the email part and sms the phone part, each with a fallback text when the
    // value is missing; the id closes the line. A method with neither part, as in the wechat case,
    // gets the general account label. The list lives as long as the loop, so the reference c stays
    // valid.
    for (const auto& c : {
             Case{{"google", "sms"}, "a@b.example", "138****0000", "Google · a@b.example · 手机号 138****0000 · u1"},
             Case{{"sms"}, std::nullopt, std::nullopt, "手机号 已绑定 · u1"},
             Case{{"google"}, std::nullopt, std::nullopt, "Google · 邮箱未提供 · u1"},
             Case{{"wechat"}, std::nullopt, std::nullopt, "Vokari 账号 · u1"},
         }) {
        account::User u;
        u.id = "u1";
        u.login_methods = c.methods;
        u.email = c.email;
        u.phone_masked = c.phone;
        EXPECT_EQ(wiring::account_identity_text(u), c.text);
    }
}

TEST(MicrophoneRequestKey, OnlyChoicesThatNameADevice) {
    // The key is "uid:" plus the device id; the label "Mic" does not enter it.
    EXPECT_EQ(actions::microphone_request_key(devices::DeviceChoice::device("id-1", "Mic")), "uid:id-1");
    EXPECT_FALSE(actions::microphone_request_key(devices::DeviceChoice::off()));
    // A missing device is known by its label alone, so there is no id to build a key from.
    EXPECT_FALSE(actions::microphone_request_key(devices::DeviceChoice::missing_by_label("USB Mic")));
}

}  // namespace
