#include "vokari/account/money.hpp"

#include <algorithm>
#include <limits>

namespace vokari::account {
namespace {

using u128 = unsigned __int128;

std::uint64_t positive(std::int64_t v) { return v > 0 ? static_cast<std::uint64_t>(v) : 0; }

std::string summary_text(const Profile& profile, const Price& price) {
    const u128 seconds = static_cast<u128>(usable_balance(profile)) * 60 /
                         static_cast<u128>(static_cast<std::uint64_t>(price.micro_per_minute_per_stream));
    if (seconds > std::numeric_limits<std::uint64_t>::max()) return {};
    const auto s = static_cast<std::uint64_t>(seconds);
    if (s >= 1 && s <= 5) return "<0.1";
    return std::to_string(s / 60) + "." + std::to_string((s / 6) % 10);
}

// round(cny / rate) with products in 128 bits; "-usd3" prices are whole thousandths of a dollar.
bool converted_price_matches(const Price& p) {
    const auto cny = static_cast<u128>(*p.cny_micro_per_minute_per_stream);
    const auto rate = static_cast<u128>(*p.usd_cny_rate_micro);
    u128 expected;
    if (p.version.ends_with("-usd3")) {
        expected = (cny * 1000 + rate / 2) / rate * 1000;
    } else {
        expected = (cny * 1000000 + rate / 2) / rate;
    }
    return expected == static_cast<u128>(p.micro_per_minute_per_stream);
}

}  // namespace

std::string format_money(std::int64_t amount, std::string_view currency) {
    std::string symbol = currency == "CNY" ? "¥" : currency == "USD" ? "$" : std::string(currency);
    const bool negative = amount < 0;
    // In unsigned arithmetic, so the most negative amount does not overflow.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    const std::uint64_t t = negative ? (magnitude + 500) / 1000 : (magnitude + 500) / 1000;
    std::string out;
    if (negative && t > 0) out += "\u2212";
    out += symbol;
    out += std::to_string(t / 1000);
    out += '.';
    const std::string frac = std::to_string(t % 1000);
    out.append(3 - frac.size(), '0');
    out += frac;
    return out;
}

std::optional<Price> rtc_price(const Profile& profile, api::ProviderKind provider) {
    const char* key = provider == api::ProviderKind::Doubao ? "doubao"
                      : provider == api::ProviderKind::Qwen ? "qwen"
                                                            : nullptr;
    if (!key || profile.billing_unit != "per_minute") return std::nullopt;
    auto it = profile.model_prices.find(key);
    if (it == profile.model_prices.end()) return std::nullopt;
    const Price& p = it->second;
    if (p.version.empty() || p.currency != profile.wallet.currency || p.micro_per_minute_per_stream <= 0) return std::nullopt;
    if (p.currency == "USD" && p.micro_per_minute_per_stream % 1000 != 0) return std::nullopt;
    const bool has_cny = p.cny_micro_per_minute_per_stream.has_value();
    const bool has_rate = p.usd_cny_rate_micro.has_value();
    if (has_cny || has_rate) {
        if (!has_cny || !has_rate || *p.cny_micro_per_minute_per_stream <= 0 || *p.usd_cny_rate_micro <= 0 ||
            p.currency != "USD" || !p.fx_version || p.fx_version->empty() || !converted_price_matches(p)) {
            return std::nullopt;
        }
    }
    return p;
}

std::uint64_t usable_balance(const Profile& profile) {
    const Wallet& w = profile.wallet;
    const std::uint64_t held = std::min(positive(w.reserved_micro), positive(profile.session_reserved_micro));
    return std::min(positive(w.balance_micro), positive(w.available_micro) + held);
}

void show_model_prices(PriceWindow& window, const std::optional<Profile>& profile) {
    const api::ProviderKind p = window.get_service_provider();
    const api::ProviderKind v = window.get_venue_service_provider();
    const bool ready = window.get_speak_input_ready() || window.get_listen_source_ready();

    std::string summary;
    std::string venue_summary;
    std::optional<Price> chosen;
    const api::ProviderKind i = window.get_venue_mode() ? v : p;
    if (profile) {
        if (auto price = rtc_price(*profile, p); price && ready) summary = summary_text(*profile, *price);
        if (auto price = rtc_price(*profile, v)) venue_summary = summary_text(*profile, *price);
        chosen = rtc_price(*profile, i);
    }
    window.show_price_summary(std::move(summary));
    window.show_venue_price_summary(std::move(venue_summary));
    window.show_price_model(chosen ? format_money(chosen->micro_per_minute_per_stream, chosen->currency)
                                       : std::string());
}

bool short_of_reserve(const PriceWindow& window, const std::optional<Profile>& profile) {
    if (!profile) return false;
    const auto chosen = rtc_price(*profile, window.get_venue_mode() ? window.get_venue_service_provider()
                                                                    : window.get_service_provider());
    const bool update_required = profile->client_update && profile->client_update->required;
    const std::int64_t window_ms = profile->reserve_window_ms;
    if (!chosen || update_required || window_ms < 1000 || window_ms > 600000) return false;
    const u128 reserve = (static_cast<u128>(window_ms) * static_cast<u128>(chosen->micro_per_minute_per_stream) + 59999) /
                         60000;
    return static_cast<u128>(usable_balance(*profile)) < reserve;
}

}  // namespace vokari::account
