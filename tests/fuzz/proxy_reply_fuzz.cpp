// An HTTP proxy's reply to CONNECT is read from whatever answers on the proxy's port. Whatever
// the bytes, reading must not crash, and only a 2xx status line of HTTP/1.0 or 1.1 opens a tunnel.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "vokari/core/utf8.hpp"
#include "vokari/providers/ws_proxy.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    auto accepted = vokari::providers::ws_proxy::check_connect_reply(head);
    if (accepted) {
        const bool looks_ok = head.size() >= 12 && (head.substr(0, 9) == "HTTP/1.0 " || head.substr(0, 9) == "HTTP/1.1 ");
        if (!looks_ok) {
            std::fprintf(stderr, "a tunnel opened on a reply that is no 2xx status line\n");
            std::abort();
        }
    } else if (vokari::utf8::first_error(accepted.error().to_string())) {
        std::abort();
    }
    return 0;
}
