#include "vokari/account/records.hpp"

#include <algorithm>
#include <initializer_list>

namespace vokari::account {
namespace {

using json::Json;
using json::ObjectReader;

ReadResult<Json> parse_body(std::string_view body, std::string_view keep_last_in = {}) {
    json::ParseOptions options;
    options.keep_last_duplicates_in = keep_last_in;
    return json::parse_strict(body, options);
}

// Names the record does not know are skipped, whatever their value.
void skip_unknown(ObjectReader& r, const Json& value, std::initializer_list<std::string_view> known) {
    if (!value.is_object()) return;
    for (const auto& [name, member] : value.items()) {
        if (std::find(known.begin(), known.end(), name) == known.end()) r.skip(name);
    }
}

// Members with a default take it when absent, but refuse null.
ReadResult<void> refuse_null(const Json& value, std::initializer_list<std::string_view> names) {
    if (!value.is_object()) return {};
    for (std::string_view name : names) {
        auto it = value.find(std::string(name));
        if (it != value.end() && it->is_null()) return Err(json::invalid_type(*it, "a value"));
    }
    return {};
}

template <class T>
T or_default(std::optional<T> v, T fallback = T{}) {
    return v ? std::move(*v) : std::move(fallback);
}

ReadResult<std::string> read_text(const Json& v) { return json::read<std::string>(v); }

template <class T, class F>
ReadResult<T> read_record(const Json& value, const char* name, std::initializer_list<std::string_view> known, F body) {
    if (!value.is_object()) return Err(json::invalid_type(value, name));
    ObjectReader r(value, name, ObjectReader::Form::ObjectOnly);
    skip_unknown(r, value, known);
    T out{};
    body(r, out);
    VOKARI_TRY_STATUS(r.finish());
    return out;
}

template <class T, class F>
ReadResult<T> read_body(std::string_view body, F reader) {
    VOKARI_TRY(Json value, parse_body(body));
    return reader(value);
}

ReadResult<Release> read_release(const Json& value) {
    // The one record that refuses members it does not name.
    if (!value.is_object()) return Err(json::invalid_type(value, "struct Release"));
    VOKARI_TRY_STATUS(refuse_null(value, {"build"}));
    ObjectReader r(value, "struct Release", ObjectReader::Form::ObjectOnly);
    Release out;
    out.version = r.required<std::string>("version");
    out.build = or_default(r.optional<std::uint64_t>("build"));
    VOKARI_TRY_STATUS(r.finish());
    return out;
}

}  // namespace

ReadResult<Notice> read_notice(const Json& value) {
    return read_record<Notice>(value, "struct Notice",
                               {"id", "latest", "title", "message", "download_url", "required"},
                               [](ObjectReader& r, Notice& out) {
                                   out.id = r.required<std::string>("id");
                                   out.latest = r.required("latest", read_release);
                                   out.title = r.required<std::string>("title");
                                   out.message = r.required<std::string>("message");
                                   out.download_url = r.required<std::string>("download_url");
                                   out.required = r.required<bool>("required");
                               });
}

ReadResult<std::optional<Notice>> read_notice_body(std::string_view body) {
    VOKARI_TRY(Json value, parse_body(body));
    if (value.is_null()) return std::optional<Notice>();
    VOKARI_TRY(Notice notice, read_notice(value));
    return std::optional<Notice>(std::move(notice));
}

ReadResult<Price> Price::deserialize(const Json& value) {
    return read_record<Price>(value, "struct Price",
                              {"version", "currency", "micro_per_minute_per_stream", "fx_version",
                               "cny_micro_per_minute_per_stream", "usd_cny_rate_micro"},
                              [](ObjectReader& r, Price& out) {
                                  out.version = r.required<std::string>("version");
                                  out.currency = r.required<std::string>("currency");
                                  out.micro_per_minute_per_stream = r.required<std::int64_t>("micro_per_minute_per_stream");
                                  out.fx_version = r.optional<std::string>("fx_version");
                                  out.cny_micro_per_minute_per_stream = r.optional<std::int64_t>("cny_micro_per_minute_per_stream");
                                  out.usd_cny_rate_micro = r.optional<std::int64_t>("usd_cny_rate_micro");
                              });
}

ReadResult<User> User::deserialize(const Json& value) {
    VOKARI_TRY_STATUS(refuse_null(value, {"login_methods"}));
    return read_record<User>(value, "struct User", {"id", "display_name", "email", "phone_masked", "login_methods"},
                             [](ObjectReader& r, User& out) {
                                 out.id = r.required<std::string>("id");
                                 out.display_name = r.required<std::string>("display_name");
                                 out.email = r.optional<std::string>("email");
                                 out.phone_masked = r.optional<std::string>("phone_masked");
                                 out.login_methods = or_default(r.optional("login_methods", [](const Json& v) {
                                     return json::read_array(v, read_text);
                                 }));
                             });
}

ReadResult<Wallet> Wallet::deserialize(const Json& value) {
    return read_record<Wallet>(value, "struct Wallet",
                               {"currency", "balance_micro", "reserved_micro", "debt_micro", "available_micro"},
                               [](ObjectReader& r, Wallet& out) {
                                   out.currency = r.required<std::string>("currency");
                                   out.balance_micro = r.required<std::int64_t>("balance_micro");
                                   out.reserved_micro = r.required<std::int64_t>("reserved_micro");
                                   out.debt_micro = r.required<std::int64_t>("debt_micro");
                                   out.available_micro = r.required<std::int64_t>("available_micro");
                               });
}

ReadResult<Profile> Profile::deserialize(std::string_view body) {
    VOKARI_TRY(Json value, parse_body(body, "model_prices"));
    VOKARI_TRY_STATUS(refuse_null(value, {"billing_unit", "session_reserved_micro", "model_prices"}));
    auto read_prices = [](const Json& v) -> ReadResult<std::map<std::string, Price>> {
        if (!v.is_object()) return Err(json::invalid_type(v, "a map"));
        std::map<std::string, Price> out;
        for (const auto& [key, member] : v.items()) {
            VOKARI_TRY(Price price, Price::deserialize(member));
            out.insert_or_assign(key, std::move(price));
        }
        return out;
    };
    return read_record<Profile>(
        value, "struct Profile",
        {"client_update", "billing_unit", "session_reserved_micro", "api_version", "minimum_client_version",
         "reserve_window_ms", "user", "device_session_id", "wallet", "service_price", "model_prices"},
        [&](ObjectReader& r, Profile& out) {
            out.client_update = r.optional("client_update", read_notice);
            out.billing_unit = or_default(r.optional<std::string>("billing_unit"));
            out.session_reserved_micro = or_default(r.optional<std::int64_t>("session_reserved_micro"));
            out.api_version = r.required<std::uint32_t>("api_version");
            out.minimum_client_version = r.required<std::string>("minimum_client_version");
            out.reserve_window_ms = r.required<std::int64_t>("reserve_window_ms");
            out.user = r.required("user", User::deserialize);
            out.device_session_id = r.required<std::string>("device_session_id");
            out.wallet = r.required("wallet", Wallet::deserialize);
            out.service_price = r.required("service_price", Price::deserialize);
            out.model_prices = or_default(r.optional("model_prices", read_prices));
        });
}

ReadResult<TokenResponse> TokenResponse::deserialize(std::string_view body) {
    return read_body<TokenResponse>(body, [](const Json& v) {
        return read_record<TokenResponse>(v, "struct TokenResponse", {"access_token", "refresh_token", "expires_in_seconds"},
                                          [](ObjectReader& r, TokenResponse& out) {
                                              out.access_token = r.required<std::string>("access_token");
                                              out.refresh_token = r.required<std::string>("refresh_token");
                                              out.expires_in_seconds = r.required<std::uint64_t>("expires_in_seconds");
                                          });
    });
}

ReadResult<LoginStart> LoginStart::deserialize(std::string_view body) {
    return read_body<LoginStart>(body, [](const Json& v) {
        return read_record<LoginStart>(v, "struct LoginStart", {"authorization_url"}, [](ObjectReader& r, LoginStart& out) {
            out.authorization_url = r.required<std::string>("authorization_url");
        });
    });
}

ReadResult<AuthCapabilities> AuthCapabilities::deserialize(std::string_view body) {
    return read_body<AuthCapabilities>(body, [](const Json& v) -> ReadResult<AuthCapabilities> {
        VOKARI_TRY_STATUS(refuse_null(v, {"google", "sms"}));
        return read_record<AuthCapabilities>(v, "struct AuthCapabilities", {"google", "sms"},
                                             [](ObjectReader& r, AuthCapabilities& out) {
                                                 out.google = or_default(r.optional<bool>("google"));
                                                 out.sms = or_default(r.optional<bool>("sms"));
                                             });
    });
}

ReadResult<SmsSendResponse> SmsSendResponse::deserialize(std::string_view body) {
    return read_body<SmsSendResponse>(body, [](const Json& v) -> ReadResult<SmsSendResponse> {
        VOKARI_TRY_STATUS(refuse_null(v, {"expires_in_seconds", "resend_after_seconds", "send_state"}));
        return read_record<SmsSendResponse>(
            v, "struct SmsSendResponse",
            {"challenge_id", "phone_masked", "expires_in_seconds", "resend_after_seconds", "send_state"},
            [](ObjectReader& r, SmsSendResponse& out) {
                out.challenge_id = r.required<std::string>("challenge_id");
                out.phone_masked = r.required<std::string>("phone_masked");
                out.expires_in_seconds = or_default(r.optional<std::uint64_t>("expires_in_seconds"));
                out.resend_after_seconds = or_default(r.optional<std::uint64_t>("resend_after_seconds"));
                out.send_state = or_default(r.optional<std::string>("send_state"));
            });
    });
}

ReadResult<BoundResponse> BoundResponse::deserialize(std::string_view body) {
    return read_body<BoundResponse>(body, [](const Json& v) {
        return read_record<BoundResponse>(v, "struct BoundResponse", {"bound"},
                                          [](ObjectReader& r, BoundResponse& out) { out.bound = r.required<bool>("bound"); });
    });
}

ReadResult<RechargeIntent> RechargeIntent::deserialize(std::string_view body) {
    return read_body<RechargeIntent>(body, [](const Json& v) -> ReadResult<RechargeIntent> {
        VOKARI_TRY_STATUS(refuse_null(v, {"expires_at_ms"}));
        return read_record<RechargeIntent>(v, "struct RechargeIntent", {"url", "expires_at_ms"},
                                           [](ObjectReader& r, RechargeIntent& out) {
                                               out.url = r.required<std::string>("url");
                                               out.expires_at_ms = or_default(r.optional<std::int64_t>("expires_at_ms"));
                                           });
    });
}

ReadResult<ServerError> ServerError::deserialize(std::string_view body) {
    return read_body<ServerError>(body, [](const Json& v) {
        return read_record<ServerError>(v, "struct ServerError", {"code", "message"}, [](ObjectReader& r, ServerError& out) {
            out.code = r.required<std::string>("code");
            out.message = r.required<std::string>("message");
        });
    });
}

}  // namespace vokari::account
