/*
 * Checks how strictly the account records are read from JSON: which members may be missing or
 * null, which numbers count as integers, and what happens with duplicates, unknown members and
 * trailing text. Profile bodies come from one builder that yields a valid document, and each case
 * replaces or adds the part it is about. Most cases ask just whether the body reads; the others
 * look at defaults and kept values.
 */
#include <gtest/gtest.h>

#include "vokari/account/records.hpp"

namespace vokari::account {
namespace {

// Used both as the required service_price and as an entry of model_prices.
constexpr const char* kPrice = R"({"version":"v1","currency":"CNY","micro_per_minute_per_stream":600000})";

// A profile with every required member; `extra` lands before the closing brace.
std::string profile(const std::string& extra = "", const std::string& user = "", const std::string& wallet = "") {
    // A non-empty user or wallet replaces the whole default object, so a case has to spell out
    // every member that it wants present.
    std::string u = user.empty() ? R"({"id":"u1","display_name":"Ann"})" : user;
    std::string w = wallet.empty()
                        ? R"({"currency":"CNY","balance_micro":1,"reserved_micro":2,"debt_micro":3,"available_micro":4})"
                        : wallet;
    std::string out = R"({"api_version":1,"minimum_client_version":"0.1.0","reserve_window_ms":60000,"user":)" + u +
                      R"(,"device_session_id":"d1","wallet":)" + w + R"(,"service_price":)" + kPrice;
    // The comma is added together with the extra text, since a comma before the closing brace
    // would make the default body invalid JSON. Extra text comes last, so repeating a member here
    // produces a duplicate.
    if (!extra.empty()) out += "," + extra;
    return out + "}";
}

// Absent members are not errors here: texts become empty, amounts 0 and lists empty, while
// client_update and email stay unset.
TEST(ProfileRecord, OptionalMembersTakeTheirDefaults) {
    auto p = Profile::deserialize(profile());
    ASSERT_TRUE(p) << p.error().to_string();
    EXPECT_FALSE(p->client_update);
    EXPECT_EQ(p->billing_unit, "");
    EXPECT_EQ(p->session_reserved_micro, 0);
    EXPECT_TRUE(p->model_prices.empty());
    EXPECT_TRUE(p->user.login_methods.empty());
    EXPECT_FALSE(p->user.email);
}

struct Case {
    const char* name;
    std::string body;
    // Whether deserialize should succeed; the values it read are not compared in this table.
    bool reads;
};

// Null is accepted for optional values such as client_update and email, but not for lists, maps or
// texts that merely have a default. Amounts must be written as plain integers within 64 bits, so
// 1e3 and 9223372036854775808, one above the maximum, both fail. Blanks may follow the object, but
// other text or a second value may not.
TEST(ProfileRecord, StrictReadingTable) {
    // Unknown members are skipped at any depth, yet they still have to be well formed: the cut-off
    // array in the table makes the whole body fail.
    const std::string nested_ok = R"("extra":[{"a":[1,{"b":null}]},{"c":"d"}])";
    const Case cases[] = {
        {"null client_update", profile(R"("client_update":null)"), true},
        {"null user", R"({"api_version":1,"minimum_client_version":"0","reserve_window_ms":1,"user":null})", false},
        {"null model_prices", profile(R"("model_prices":null)"), false},
        {"null billing_unit", profile(R"("billing_unit":null)"), false},
        {"missing device_session_id", R"({"api_version":1,"minimum_client_version":"0.1.0","reserve_window_ms":1,"user":{"id":"u","display_name":"n"},"wallet":{"currency":"CNY","balance_micro":1,"reserved_micro":2,"debt_micro":3,"available_micro":4},"service_price":)" + std::string(kPrice) + "}", false},
        {"missing wallet member", profile("", "", R"({"currency":"CNY","balance_micro":1,"reserved_micro":2,"debt_micro":3})"), false},
        {"null email", profile("", R"({"id":"u","display_name":"n","email":null,"phone_masked":null})"), true},
        {"null login_methods", profile("", R"({"id":"u","display_name":"n","login_methods":null})"), false},
        {"null in login_methods", profile("", R"({"id":"u","display_name":"n","login_methods":["sms",null]})"), false},
        {"fraction window", R"({"api_version":1,"minimum_client_version":"0","reserve_window_ms":60000.0})", false},
        {"exponent amount", profile("", "", R"({"currency":"CNY","balance_micro":1e3,"reserved_micro":2,"debt_micro":3,"available_micro":4})"), false},
        {"api_version -1", profile(R"("api_version":-1)"), false},
        {"balance too large", profile("", "", R"({"currency":"CNY","balance_micro":9223372036854775808,"reserved_micro":2,"debt_micro":3,"available_micro":4})"), false},
        {"two wallets", profile(R"("wallet":{"currency":"CNY","balance_micro":1,"reserved_micro":2,"debt_micro":3,"available_micro":4})"), false},
        {"capital Wallet only", R"({"api_version":1,"minimum_client_version":"0","reserve_window_ms":1,"user":{"id":"u","display_name":"n"},"device_session_id":"d","Wallet":{},"service_price":)" + std::string(kPrice) + "}", false},
        {"nested unknown member", profile(nested_ok), true},
        {"cut-off unknown member", profile(R"("extra":[1,2)"), false},
        {"trailing blanks", profile() + "  \n", true},
        {"trailing text", profile() + " x", false},
        {"second value", profile() + " {}", false},
        {"price nulls", profile(R"("model_prices":{"qwen":{"version":"v","currency":"USD","micro_per_minute_per_stream":1,"fx_version":null,"cny_micro_per_minute_per_stream":null,"usd_cny_rate_micro":null}})"), true},
        {"duplicate inside a price", profile(R"("model_prices":{"qwen":{"version":"v","version":"w","currency":"USD","micro_per_minute_per_stream":1}})"), false},
        {"release with unknown member", profile(R"("client_update":{"id":"n","latest":{"version":"1.0.0","channel":"x"},"title":"t","message":"m","download_url":"u","required":false})"), false},
        {"array instead of object", "[1,1,1]", false},
    };
    for (const auto& c : cases) {
        auto p = Profile::deserialize(c.body);
        // Not an ASSERT, so one wrong case does not hide the ones after it; the name says which
        // body failed.
        EXPECT_EQ(p.has_value(), c.reads) << c.name;
    }
}

// model_prices is a map keyed by what the server sends, so a repeated key is not an error as it is
// for a record's own members: the later qwen entry, version "b", wins. Iteration follows the key
// bytes, which puts doubao first although qwen was sent first.
TEST(ProfileRecord, ModelPricesKeepTheLaterDuplicateAndByteOrder) {
    auto p = Profile::deserialize(profile(
        R"("model_prices":{"qwen":{"version":"a","currency":"CNY","micro_per_minute_per_stream":1},"doubao":)" +
        std::string(kPrice) + R"(,"qwen":{"version":"b","currency":"CNY","micro_per_minute_per_stream":2}})"));
    ASSERT_TRUE(p) << p.error().to_string();
    ASSERT_EQ(p->model_prices.size(), 2u);
    EXPECT_EQ(p->model_prices.begin()->first, "doubao");
    EXPECT_EQ(p->model_prices.at("qwen").version, "b");
}

// The list is neither sorted nor filtered: the second "sms" and the method "wechat" both survive,
// so code that uses it must cope with repeats and with names it does not know.
TEST(ProfileRecord, LoginMethodsStayAsSent) {
    auto p = Profile::deserialize(profile("", R"({"id":"u","display_name":"n","login_methods":["sms","google","sms","wechat"]})"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->user.login_methods, (std::vector<std::string>{"sms", "google", "sms", "wechat"}));
}

TEST(SmallRecords, ReadingTable) {
    EXPECT_TRUE(BoundResponse::deserialize(R"({"bound":true,"x":[1]})").value().bound);
    EXPECT_FALSE(BoundResponse::deserialize(R"({"bound":true,"bound":true})"));
    // A missing bound flag is an error and not a false, so an empty answer cannot pass for a clear
    // refusal.
    EXPECT_FALSE(BoundResponse::deserialize("{}"));

    // Here a missing member does mean false, but null, a string or a repeated member fails the
    // whole record instead of falling back to that default.
    EXPECT_EQ(AuthCapabilities::deserialize("{}").value(), (AuthCapabilities{false, false}));
    EXPECT_EQ(AuthCapabilities::deserialize(R"({"google":true})").value(), (AuthCapabilities{true, false}));
    EXPECT_FALSE(AuthCapabilities::deserialize(R"({"google":null})"));
    EXPECT_FALSE(AuthCapabilities::deserialize(R"({"sms":true,"sms":true})"));
    EXPECT_FALSE(AuthCapabilities::deserialize(R"({"google":"true"})"));

    auto sms = SmsSendResponse::deserialize(R"({"challenge_id":"c","phone_masked":"+1***"})");
    ASSERT_TRUE(sms);
    // Without an expiry the seconds are 0, yet valid_minutes() still gives 1, so a text built from
    // it never says zero minutes.
    EXPECT_EQ(sms->expires_in_seconds, 0u);
    EXPECT_FALSE(sms->delivery_unconfirmed());
    EXPECT_EQ(sms->valid_minutes(), 1u);
    // A send_state of "Unknown" in this spelling reads without error and is not taken as
    // unconfirmed delivery.
    EXPECT_FALSE(SmsSendResponse::deserialize(R"({"challenge_id":"c","phone_masked":"p","send_state":"Unknown"})")->delivery_unconfirmed());
    EXPECT_FALSE(SmsSendResponse::deserialize(R"({"phone_masked":"p"})"));

    // Absent gives 0 and a negative time is kept as sent, so callers have to handle both; null is
    // refused.
    EXPECT_EQ(RechargeIntent::deserialize(R"({"url":"u"})")->expires_at_ms, 0);
    EXPECT_EQ(RechargeIntent::deserialize(R"({"url":"u","expires_at_ms":-5})")->expires_at_ms, -5);
    EXPECT_FALSE(RechargeIntent::deserialize(R"({"url":"u","expires_at_ms":null})"));

    // The lifetime must be an unsigned integer in plain digits: 1.0 and 1e2 fail although their
    // values are whole, and so does the quoted "60".
    for (const char* bad : {R"({"access_token":"a","refresh_token":"r","expires_in_seconds":-1})",
                            R"({"access_token":"a","refresh_token":"r","expires_in_seconds":1.0})",
                            R"({"access_token":"a","refresh_token":"r","expires_in_seconds":1e2})",
                            R"({"access_token":"a","refresh_token":"r","expires_in_seconds":"60"})"}) {
        EXPECT_FALSE(TokenResponse::deserialize(bad)) << bad;
    }
    EXPECT_TRUE(TokenResponse::deserialize("{\"access_token\":\"a\",\"refresh_token\":\"r\",\"expires_in_seconds\":60}\n"));
}

TEST(SmallRecords, NoticeBodies) {
    // The body null is a successful read with no notice in it, so value() succeeds and the
    // optional inside is empty.
    EXPECT_FALSE(read_notice_body("null").value());
    auto n = read_notice_body(
        R"({"id":"n1","latest":{"version":"0.2.0"},"title":"t","message":"m","download_url":"https://x/","required":true})");
    // The first ASSERT covers the read and the second the notice inside it; both must hold before
    // the double dereference below.
    ASSERT_TRUE(n);
    ASSERT_TRUE(*n);
    EXPECT_EQ((*n)->latest.build, 0u);
    EXPECT_TRUE((*n)->required);
    // The unknown member x sits inside latest, which accepts no members beyond its own, so the
    // whole notice is refused.
    EXPECT_FALSE(read_notice_body(
        R"({"id":"n1","latest":{"version":"0.2.0","build":1,"x":1},"title":"t","message":"m","download_url":"u","required":true})"));
}

}  // namespace
}  // namespace vokari::account
