// Texts from a service (error messages, close reasons) reach logs and the screen only through
// the redaction. Whatever the text and the session's secret, the secret must not survive it,
// and every marker left in the result must be followed by "<redacted>".
// Input: one byte giving the secret's length, the secret, then the text.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vokari/providers/redact.hpp"

namespace {

constexpr std::string_view kRedacted = "<redacted>";
constexpr std::array<std::string_view, 5> kMarkers{"Authorization: Bearer ", "authorization: Bearer ", "X-Api-Key: ",
                                                   "x-api-key: ", "key="};

// A secret made of the marker's own letters, or holding its angle brackets, cannot be told apart
// from the marker; the keys and tokens the services issue are never such.
bool checkable(std::string_view secret) {
    return !secret.empty() && kRedacted.find(secret) == std::string_view::npos &&
           secret.find_first_of("<>") == std::string_view::npos;
}

void fail(const char* what, std::string_view text, std::string_view secret, const std::string& out) {
    std::fprintf(stderr, "%s\nsecret: %.*s\ntext: %.*s\nresult: %s\n", what, static_cast<int>(secret.size()),
                 secret.data(), static_cast<int>(text.size()), text.data(), out.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t secret_size = std::min<std::size_t>(data[0], size - 1);
    const std::string_view secret(reinterpret_cast<const char*>(data) + 1, secret_size);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1 + secret_size, size - 1 - secret_size);

    const std::string out = vokari::providers::translate::redact_service_text(text, secret);
    if (checkable(secret) && out.find(secret) != std::string::npos) fail("the secret survived", text, secret, out);
    for (auto marker : kMarkers) {
        for (std::size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1)) {
            if (out.compare(at + marker.size(), kRedacted.size(), kRedacted) != 0)
                fail("a marker's value survived", text, secret, out);
        }
    }
    return 0;
}
