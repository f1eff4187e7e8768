// What the product's relay sends before and after a session: the websocket upgrade reply (its
// headers, or a refusal with a body) and the close frame. The environment picks the reader:
// VOKARI_FUZZ_READER=0 a whole upgrade reply as it arrives on the socket, 1 a refusal body,
// 2 a close frame's payload. Whatever the bytes, reading must not crash and every text meant
// for the user must be valid UTF-8.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "vokari/core/utf8.hpp"
#include "vokari/providers/relay.hpp"

namespace {

namespace http = boost::beast::http;
namespace runtime = vokari::providers::runtime;
using vokari::providers::CloseFrame;
using vokari::providers::ResponseHeaders;
using vokari::providers::UpgradeFailure;

int reader() {
    static const int r = [] {
        const char* v = std::getenv("VOKARI_FUZZ_READER");
        return v ? std::atoi(v) : 0;
    }();
    return r;
}

void require_text(const std::string& text) {
    if (text.empty() || vokari::utf8::first_error(text)) {
        std::fprintf(stderr, "a user text is empty or not UTF-8\n");
        std::abort();
    }
}

void refusal(unsigned status, std::string body) {
    UpgradeFailure failure{"HTTP error", UpgradeFailure::Refusal{status, std::move(body)}};
    require_text(runtime::managed_http_error_message(failure, true).to_string());
}

// The reply is read the way the websocket handshake reads it: Beast's parser, with a body
// limit, the headers then handed over in order.
void upgrade_reply(std::string_view bytes) {
    http::response_parser<http::string_body> parser;
    parser.body_limit(1 << 16);
    boost::beast::error_code ec;
    std::size_t used = 0;
    while (used < bytes.size() && !parser.is_done()) {
        const std::size_t n = parser.put(boost::asio::buffer(bytes.data() + used, bytes.size() - used), ec);
        used += n;
        if (ec == http::error::need_more) {
            ec = {};  // all there is has been given
            break;
        }
        if (ec || n == 0) break;
    }
    if (!ec && parser.is_header_done() && !parser.is_done()) parser.put_eof(ec);
    if (!parser.is_header_done()) return;
    const auto& res = parser.get();
    ResponseHeaders headers;
    for (const auto& f : res) headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    bool announced = false;
    runtime::usage_session_header(true, headers, [&] { announced = true; });
    auto route = runtime::managed_route_headers({}, headers);
    if (route.billing_group_id && route.billing_group_id->size() != 40) std::abort();
    if (res.result_int() != 101) refusal(res.result_int(), res.body());
}

void close_frame(std::string_view payload) {
    // As the websocket layer hands it over: none without a code, else the code and a reason
    // of at most 123 bytes that ends at its first NUL.
    std::optional<CloseFrame> frame;
    if (payload.size() >= 2) {
        CloseFrame f;
        f.code = static_cast<std::uint16_t>((static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]));
        std::string_view reason = payload.substr(2, 123);
        f.reason = std::string(reason.substr(0, reason.find('\0')));
        frame = std::move(f);
    }
    require_text(runtime::managed_close_message(frame));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    switch (reader()) {
        case 1: {
            // Two bytes of status, then the body.
            if (size < 2) return 0;
            refusal(static_cast<unsigned>((data[0] << 8) | data[1]) % 1000, std::string(bytes.substr(2)));
            break;
        }
        case 2: close_frame(bytes); break;
        default: upgrade_reply(bytes); break;
    }
    return 0;
}
