#pragma once
// The account service's answer records and their strict readers: one JSON value per body, names
// matched exactly, unknown members skipped (except inside a release), duplicates and missing
// required members refused, null only where a member allows it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/api/version.hpp"
#include "vokari/core/strict_json.hpp"

namespace vokari::account {

using Notice = api::Notice;
using Release = api::Release;
template <class T>
using ReadResult = json::JsonResult<T>;

struct Price {
    std::string version;
    std::string currency;
    std::int64_t micro_per_minute_per_stream = 0;
    std::optional<std::string> fx_version;
    std::optional<std::int64_t> cny_micro_per_minute_per_stream;
    std::optional<std::int64_t> usd_cny_rate_micro;
    bool operator==(const Price&) const = default;
    static ReadResult<Price> deserialize(const json::Json& value);
};

struct User {
    std::string id;
    std::string display_name;
    std::optional<std::string> email;
    std::optional<std::string> phone_masked;
    std::vector<std::string> login_methods;
    bool operator==(const User&) const = default;
    static ReadResult<User> deserialize(const json::Json& value);
};

struct Wallet {
    std::string currency;
    std::int64_t balance_micro = 0;
    std::int64_t reserved_micro = 0;
    std::int64_t debt_micro = 0;
    std::int64_t available_micro = 0;
    bool operator==(const Wallet&) const = default;
    static ReadResult<Wallet> deserialize(const json::Json& value);
};

struct Profile {
    std::optional<Notice> client_update;
    std::string billing_unit;
    std::int64_t session_reserved_micro = 0;
    std::uint32_t api_version = 0;
    std::string minimum_client_version;
    std::int64_t reserve_window_ms = 0;
    User user;
    std::string device_session_id;
    Wallet wallet;
    Price service_price;
    std::map<std::string, Price> model_prices;  // std::less on std::string orders by bytes
    bool operator==(const Profile&) const = default;
    static ReadResult<Profile> deserialize(std::string_view body);
};

struct TokenResponse {
    std::string access_token;
    std::string refresh_token;
    std::uint64_t expires_in_seconds = 0;
    static ReadResult<TokenResponse> deserialize(std::string_view body);
};

struct LoginStart {
    std::string authorization_url;
    static ReadResult<LoginStart> deserialize(std::string_view body);
};

struct AuthCapabilities {
    bool google = false;
    bool sms = false;
    bool operator==(const AuthCapabilities&) const = default;
    static ReadResult<AuthCapabilities> deserialize(std::string_view body);
};

struct SmsSendResponse {
    std::string challenge_id;
    std::string phone_masked;
    std::uint64_t expires_in_seconds = 0;
    std::uint64_t resend_after_seconds = 0;
    std::string send_state;
    // "unknown" exactly: the service did not confirm delivery.
    bool delivery_unconfirmed() const { return send_state == "unknown"; }
    // Whole minutes of validity, at least 1.
    std::uint64_t valid_minutes() const { return expires_in_seconds / 60 == 0 ? 1 : expires_in_seconds / 60; }
    std::uint64_t resend_wait_seconds() const { return resend_after_seconds > 3600 ? 3600 : resend_after_seconds; }
    static ReadResult<SmsSendResponse> deserialize(std::string_view body);
};

struct BoundResponse {
    bool bound = false;
    static ReadResult<BoundResponse> deserialize(std::string_view body);
};

struct RechargeIntent {
    std::string url;
    std::int64_t expires_at_ms = 0;
    static ReadResult<RechargeIntent> deserialize(std::string_view body);
};

struct ServerError {
    std::string code;
    std::string message;
    static ReadResult<ServerError> deserialize(std::string_view body);
};

// A notice at the current position of a parsed body.
ReadResult<Notice> read_notice(const json::Json& value);
// A "/v1/client-update" body: null gives no notice.
ReadResult<std::optional<Notice>> read_notice_body(std::string_view body);

}  // namespace vokari::account
