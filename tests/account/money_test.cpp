/*
 * Checks how micro-unit amounts become display text, and how a profile's balance and model prices
 * become the remaining minutes, the price line and the short-balance flag. A recording window
 * supplies the chosen services and readiness, takes the texts pushed to it and notes their order.
 * Profiles come from one helper, which tests then alter to reach single conditions. The last test
 * covers which USD prices the lookup accepts.
 */
#include <gtest/gtest.h>

#include "vokari/account/money.hpp"

namespace vokari::account {
namespace {

// Amounts are millionths, shown with three decimals and rounded half away from zero: 500 gives
// 0.001 and 499 gives 0.000. A negative amount that rounds to zero loses its sign, and the minus
// is U+2212, not a hyphen. The INT64 limits are listed because negating the minimum or adding a
// rounding half to the maximum would overflow.
TEST(MoneyText, Table) {
    struct Case {
        std::int64_t amount;
        const char* currency;
        const char* text;
    } cases[] = {
        {1234567, "CNY", "¥1.235"},
        {500, "USD", "$0.001"},
        {499, "USD", "$0.000"},
        {-499, "USD", "$0.000"},
        {-500, "USD", "\u2212$0.001"},
        {-1234567, "CNY", "\u2212¥1.235"},
        {0, "EUR", "EUR0.000"},
        {2500000, "", "2.500"},
        {INT64_MIN, "CNY", "\u2212¥9223372036854.776"},
        {INT64_MAX, "USD", "$9223372036854.776"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_money(c.amount, c.currency), c.text) << c.amount << " " << c.currency;
}

// Stands in for the real window: the getters return plain fields that a test sets, and the show
// calls keep the last text and append to order. By default listening is ready and speaking is not.
class Window : public PriceWindow {
public:
    bool listen = true, speak = false;
    api::ProviderKind provider = api::ProviderKind::Doubao, venue = api::ProviderKind::Doubao;
    bool venue_mode = false;
    std::string summary, venue_summary, model;
    std::vector<std::string> order;
    bool get_listen_source_ready() const override { return listen; }
    bool get_speak_input_ready() const override { return speak; }
    api::ProviderKind get_service_provider() const override { return provider; }
    api::ProviderKind get_venue_service_provider() const override { return venue; }
    bool get_venue_mode() const override { return venue_mode; }
    void show_price_summary(std::string t) override { summary = t, order.push_back("summary"); }
    void show_venue_price_summary(std::string t) override { venue_summary = t, order.push_back("venue"); }
    void show_price_model(std::string t) override { model = t, order.push_back("model"); }
};

Profile profile_with(std::int64_t usable, std::int64_t per_minute, std::int64_t window_ms = 60000) {
    Profile p;
    p.billing_unit = "per_minute";
    p.reserve_window_ms = window_ms;
    // The usable amount fills both the first and the last wallet figure with zeros between, so it
    // is the usable balance whichever of them sets the limit.
    p.wallet = Wallet{"CNY", usable, 0, 0, usable};
    p.model_prices["doubao"] = Price{"p1", "CNY", per_minute, std::nullopt, std::nullopt, std::nullopt};
    p.model_prices["qwen"] = Price{"q1", "CNY", per_minute, std::string("fx9"), std::nullopt, std::nullopt};
    return p;
}

TEST(PriceTexts, SummaryAndLines) {
    Window w;
    show_model_prices(w, profile_with(1000000, 600000));
    // 1000000 / 600000 is 1.67 minutes, cut to 1.6 rather than rounded up, so the window never
    // promises time the balance does not cover.
    EXPECT_EQ(w.summary, "1.6");
    EXPECT_EQ(w.venue_summary, "1.6");
    EXPECT_EQ(w.model, "¥0.600");
    EXPECT_EQ(w.order, (std::vector<std::string>{"summary", "venue", "model"}));

    show_model_prices(w, profile_with(1000000, 12000000));
    // 1000000 / 12000000 is about 0.08 minutes: a remainder too small for one decimal shows as
    // <0.1, and 0.0 is kept for an empty balance.
    EXPECT_EQ(w.summary, "<0.1");
    show_model_prices(w, profile_with(0, 600000));
    EXPECT_EQ(w.summary, "0.0");

    w.venue_mode = true;
    w.venue = api::ProviderKind::Qwen;
    // Gemini has no entry in the profile, so a price text here can come from the venue's Qwen
    // alone.
    w.provider = api::ProviderKind::Gemini;
    show_model_prices(w, profile_with(1000000, 600000));
    EXPECT_EQ(w.model, "¥0.600") << "the venue's service prices the venue";
}

TEST(PriceTexts, ProvidersWithoutPriceAndReadiness) {
    Window w;
    w.provider = api::ProviderKind::Gemini;
    show_model_prices(w, profile_with(1000000, 600000));
    EXPECT_EQ(w.summary, "");
    EXPECT_EQ(w.model, "");
    EXPECT_FALSE(short_of_reserve(w, profile_with(1000000, 600000)));
    w.provider = api::ProviderKind::Doubao;
    // With neither input ready there is no minute figure for the main summary, but the venue
    // summary and the model price do not depend on that readiness.
    w.listen = false;
    show_model_prices(w, profile_with(1000000, 600000));
    EXPECT_EQ(w.summary, "");
    EXPECT_EQ(w.venue_summary, "1.6");
    EXPECT_EQ(w.model, "¥0.600");
    show_model_prices(w, std::nullopt);
    EXPECT_EQ(w.model, "");
}

TEST(PriceTexts, BalanceShortFlag) {
    Window w;
    // A 60000 ms window at 700000 per minute reserves exactly 700000, so one unit less is short
    // and an equal balance is enough.
    EXPECT_TRUE(short_of_reserve(w, profile_with(699999, 700000)));
    EXPECT_FALSE(short_of_reserve(w, profile_with(700000, 700000)));
    // Reserve windows of 999 and 600001 ms are not accepted, so even a balance of 1 raises no
    // flag.
    EXPECT_FALSE(short_of_reserve(w, profile_with(1, 700000, 999)));
    EXPECT_FALSE(short_of_reserve(w, profile_with(1, 700000, 600001)));
    // A required client update also silences the flag, although the balance of 1 is far below the
    // reserve.
    auto update = profile_with(1, 700000);
    update.client_update = Notice{"n", {"9.0.0", 0}, "t", "m", "u", true};
    EXPECT_FALSE(short_of_reserve(w, update));
    EXPECT_FALSE(short_of_reserve(w, std::nullopt));
    // In venue mode the venue's model prices the reserve: Gemini has no price to fall short of.
    w.venue_mode = true;
    w.venue = api::ProviderKind::Gemini;
    EXPECT_FALSE(short_of_reserve(w, profile_with(1, 700000)));
    w.venue = api::ProviderKind::Qwen;
    EXPECT_TRUE(short_of_reserve(w, profile_with(1, 700000)));
}

// In the first case the result stops at the wallet's first amount, 500, although the last is 1000.
// In the second the last amount, 1000, is the limit, and a negative session reservation of -3
// takes nothing off it.
TEST(PriceTexts, UsableBalance) {
    Profile p;
    p.wallet = Wallet{"CNY", 500, 100, 0, 1000};
    p.session_reserved_micro = 100;
    EXPECT_EQ(usable_balance(p), 500u);
    p.wallet = Wallet{"CNY", 5000, 100, 0, 1000};
    p.session_reserved_micro = -3;
    EXPECT_EQ(usable_balance(p), 1000u);
}

TEST(PriceLookup, ConversionChecks) {
    Profile p = profile_with(1, 1);
    p.wallet.currency = "USD";
    // Replaces the doubao price on each call and reports whether the lookup accepts it, so the
    // calls below do not build on one another.
    auto usd = [&](std::int64_t micro, std::optional<std::int64_t> cny, std::optional<std::int64_t> rate,
                   std::string version = "v") {
        p.model_prices["doubao"] = Price{version, "USD", micro, std::string("fx"), cny, rate};
        return rtc_price(p, api::ProviderKind::Doubao).has_value();
    };
    EXPECT_TRUE(usd(83000, std::nullopt, std::nullopt));
    EXPECT_FALSE(usd(83001, std::nullopt, std::nullopt));  // USD prices are whole thousandths
    // 600000 micro-CNY at 7.2 CNY per USD: 83333 micro-USD, not a multiple of 1000.
    EXPECT_FALSE(usd(83333, 600000, 7200000));
    // The same conversion as above gives 83333, which becomes 83000 at whole thousandths; under
    // this version name that rounded price is accepted.
    EXPECT_TRUE(usd(83000, 600000, 7200000, "v-usd3"));
    // A CNY source price without its exchange rate cannot be checked, so the price is refused.
    EXPECT_FALSE(usd(83000, 600000, std::nullopt));
    EXPECT_FALSE(rtc_price(p, api::ProviderKind::Gemini));
}

}  // namespace
}  // namespace vokari::account
