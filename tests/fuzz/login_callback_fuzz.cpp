// The browser sign-in's callback as it reaches the loopback listener, which any local process or
// web page can reach: the whole request head (its checks, then its request line read for a
// sign-in and for a linking). The first byte picks the mode. Whatever the bytes, reading must not
// crash, and what it accepts must be a code of the mode it waits for.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vokari/account/callback.hpp"
#include "vokari/core/utf8.hpp"

namespace {

using namespace vokari::account;

constexpr std::string_view kState = "Zq0wB3xR9tUv-_aa11bb22cc33dd44ee55ff66gg77h";
constexpr std::uint16_t kPort = 53127;

void check(std::string_view request_line, bool binding) {
    auto parsed = parse_login_callback(request_line, kPort, kState, binding);
    if (!parsed) return;
    const bool coded = parsed->outcome == LoginCallback::HandoffCode || parsed->outcome == LoginCallback::BindingCode;
    if (coded && (parsed->code.empty() || vokari::utf8::first_error(parsed->code))) {
        std::fprintf(stderr, "an accepted code is empty or not UTF-8\n");
        std::abort();
    }
    if ((parsed->outcome == LoginCallback::HandoffCode && binding) ||
        (parsed->outcome == LoginCallback::BindingCode && !binding)) {
        std::fprintf(stderr, "a code of the other mode was accepted\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool binding = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // As a request line alone, and as a whole head through the listener's checks.
    check(bytes, binding);
    if (auto line = check_callback_head(bytes)) check(*line, binding);
    return 0;
}
