#include "vokari/api/server_message.hpp"

#include <algorithm>
#include <array>

#include "tagged.hpp"
#include "wire.hpp"

namespace vokari::api {
namespace {

using json::ObjectReader;

constexpr std::array<std::string_view, 13> kMessageTags{
    "output_buffer", "direction_status", "heartbeat", "output_page", "turn_ready", "turn_finished", "preparing",
    "active",        "renew_token",      "control",   "span",        "stopped",    "error"};
constexpr std::string_view kExpected = "internally tagged enum Server";
constexpr std::size_t kMaxErrorCodeChars = 64;

template <class V, class Body>
JsonResult<Server> read_message_variant(const Json& value, std::string expected, Body body) {
    VOKARI_TRY(V variant, detail::read_struct_variant<V>(value, "type", std::move(expected), body));
    return Server{std::move(variant)};
}

bool is_code_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

bool Server::Error::is_well_formed_code() const {
    return !code.empty() && code.size() <= kMaxErrorCodeChars && std::all_of(code.begin(), code.end(), is_code_char);
}

JsonResult<Server> Server::deserialize(std::string_view text) {
    if (text.size() > kMaxFrameBytes) return Err(frame_too_large(text.size()));
    return detail::read_text<Server>(text);
}

JsonResult<Server> Server::from_json(const Json& value) {
    if (!value.is_object()) return Err(json::invalid_type(value, kExpected));
    VOKARI_TRY(std::size_t index, detail::read_variant_tag(value, "type", kMessageTags, kExpected, false));
    switch (index) {
        case 0:
            return read_message_variant<OutputBuffer>(value, "struct variant Server::OutputBuffer",
                                                      [](ObjectReader& r, OutputBuffer& out) {
                                                          out.direction = r.required("direction", read_direction);
                                                          out.buffered_ms = r.required<std::uint32_t>("buffered_ms");
                                                      });
        case 1:
            return read_message_variant<DirectionStatus>(
                value, "struct variant Server::DirectionStatus", [](ObjectReader& r, DirectionStatus& out) {
                    out.direction = r.required("direction", read_direction);
                    out.revision = r.required<std::uint64_t>("revision");
                    out.status = r.required("status", ::vokari::api::DirectionStatus::from_json);
                });
        case 2:
            return read_message_variant<Heartbeat>(
                value, "struct variant Server::Heartbeat",
                [](ObjectReader& r, Heartbeat& out) { out.nonce = r.required<std::uint64_t>("nonce"); });
        case 3:
            return read_message_variant<OutputPage>(
                value, "struct variant Server::OutputPage",
                [](ObjectReader& r, OutputPage& out) { out.page = r.required("page", OutputEventPage::from_json); });
        case 4:
            return read_message_variant<TurnReady>(value, "struct variant Server::TurnReady",
                                                   [](ObjectReader& r, TurnReady& out) {
                                                       out.direction = r.required("direction", read_direction);
                                                       out.turn = r.required("turn", read_nonzero_u64);
                                                       out.stream_id = r.required("stream_id", read_opaque_id);
                                                       out.begin = r.required<std::uint64_t>("begin");
                                                   });
        case 5:
            return read_message_variant<TurnFinished>(value, "struct variant Server::TurnFinished",
                                                      [](ObjectReader& r, TurnFinished& out) {
                                                          out.direction = r.required("direction", read_direction);
                                                          out.turn = r.required("turn", read_nonzero_u64);
                                                          out.end = r.required<std::uint64_t>("end");
                                                      });
        case 6: return Server{Preparing{}};
        case 7: return Server{Active{}};
        case 8:
            return read_message_variant<RenewToken>(
                value, "struct variant Server::RenewToken", [](ObjectReader& r, RenewToken& out) {
                    out.direction = r.required("direction", read_direction);
                    out.token = r.required<std::string>("token");
                    out.expires_at_unix = r.required<std::uint32_t>("expires_at_unix");
                });
        case 9:
            return read_message_variant<Control>(value, "struct variant Server::Control",
                                                 [](ObjectReader& r, Control& out) {
                                                     out.direction = r.required("direction", read_direction);
                                                     out.event = r.required("event", OutputControl::from_json);
                                                 });
        case 10:
            return read_message_variant<Span>(value, "struct variant Server::Span", [](ObjectReader& r, Span& out) {
                out.span = r.required("span", ::vokari::api::Span::from_json);
            });
        case 11: return Server{Stopped{}};
        default:
            return read_message_variant<Error>(value, "struct variant Server::Error", [](ObjectReader& r, Error& out) {
                out.code = r.required<std::string>("code");
            });
    }
}

Json Server::to_json() const {
    Json out = Json::object();
    out["type"] = kMessageTags[this->value.index()];
    std::visit(
        [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, OutputBuffer>) {
                out["direction"] = to_string(v.direction);
                out["buffered_ms"] = v.buffered_ms;
            } else if constexpr (std::is_same_v<V, DirectionStatus>) {
                out["direction"] = to_string(v.direction);
                out["revision"] = v.revision;
                out["status"] = v.status.to_json();
            } else if constexpr (std::is_same_v<V, Heartbeat>) {
                out["nonce"] = v.nonce;
            } else if constexpr (std::is_same_v<V, OutputPage>) {
                out["page"] = v.page.to_json();
            } else if constexpr (std::is_same_v<V, TurnReady>) {
                out["direction"] = to_string(v.direction);
                out["turn"] = v.turn;
                out["stream_id"] = v.stream_id;
                out["begin"] = v.begin;
            } else if constexpr (std::is_same_v<V, TurnFinished>) {
                out["direction"] = to_string(v.direction);
                out["turn"] = v.turn;
                out["end"] = v.end;
            } else if constexpr (std::is_same_v<V, RenewToken>) {
                out["direction"] = to_string(v.direction);
                out["token"] = v.token;
                out["expires_at_unix"] = v.expires_at_unix;
            } else if constexpr (std::is_same_v<V, Control>) {
                out["direction"] = to_string(v.direction);
                out["event"] = v.event.to_json();
            } else if constexpr (std::is_same_v<V, Span>) {
                out["span"] = v.span.to_json();
            } else if constexpr (std::is_same_v<V, Error>) {
                out["code"] = v.code;
            }
        },
        this->value);
    return out;
}

}  // namespace vokari::api
