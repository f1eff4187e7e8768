#pragma once
// Money and price texts of the main window, and the model-price lookup they rest on.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/account/records.hpp"
#include "vokari/api/languages.hpp"

namespace vokari::account {

// "¥1.235", "−$0.001", "EUR0.000": symbol, thousandths rounded half away from zero, U+2212 minus.
std::string format_money(std::int64_t amount, std::string_view currency);

// The model price of a provider (0 Doubao, 3 Qwen; others none) when the profile's prices are
// consistent enough to charge by.
std::optional<Price> rtc_price(const Profile& profile, api::ProviderKind provider);

// min(balance⁺, available⁺ + min(reserved⁺, session_reserved⁺)).
std::uint64_t usable_balance(const Profile& profile);

// The main window as the price texts read it, and the texts it shows.
class PriceWindow {
public:
    virtual ~PriceWindow() = default;
    virtual bool get_listen_source_ready() const = 0;
    virtual bool get_speak_input_ready() const = 0;
    virtual api::ProviderKind get_service_provider() const = 0;
    virtual api::ProviderKind get_venue_service_provider() const = 0;
    // The venue's work area is shown: its service's price is the one offered.
    virtual bool get_venue_mode() const = 0;
    virtual void show_price_summary(std::string text) = 0;
    virtual void show_venue_price_summary(std::string text) = 0;
    virtual void show_price_model(std::string text) = 0;
};

void show_model_prices(PriceWindow& window, const std::optional<Profile>& profile);

// Whether the usable funds fall short of one reserve window (1 s to 10 min) at the price of the
// model in use (the venue's in venue mode); never without a profile, that price, or with a
// required update pending. A meeting start reads it as it is clicked.
bool short_of_reserve(const PriceWindow& window, const std::optional<Profile>& profile);

}  // namespace vokari::account
