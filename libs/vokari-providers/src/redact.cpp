#include "vokari/providers/redact.hpp"

#include <array>

#include "vokari/core/utf8.hpp"

namespace vokari::providers::translate {
namespace {

constexpr std::string_view kRedacted = "<redacted>";
constexpr std::array<std::string_view, 5> kMarkers{"Authorization: Bearer ", "authorization: Bearer ", "X-Api-Key: ",
                                                   "x-api-key: ", "key="};

bool terminator_at(std::string_view s, std::size_t at) {
    char c = s[at];
    return c == '"' || c == '&' || c == '\'' || utf8::white_space_at(s, at) != 0;
}

std::size_t value_end(std::string_view s, std::size_t at) {
    while (at < s.size() && !terminator_at(s, at)) ++at;
    return at;
}

}  // namespace

std::string redact_secrets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Next occurrence of each marker at or after `pos`; refreshed only once passed, so the scan
    // stays linear however many values the text holds.
    std::array<std::size_t, kMarkers.size()> next{};
    std::size_t pos = 0;
    for (std::size_t m = 0; m < kMarkers.size(); ++m) next[m] = text.find(kMarkers[m]);
    while (true) {
        std::size_t best = std::string_view::npos, which = 0;
        for (std::size_t m = 0; m < kMarkers.size(); ++m) {
            if (next[m] != std::string_view::npos && next[m] < pos) next[m] = text.find(kMarkers[m], pos);
            if (next[m] < best) {
                best = next[m];
                which = m;
            }
        }
        if (best == std::string_view::npos) {
            out.append(text.substr(pos));
            return out;
        }
        std::size_t value = best + kMarkers[which].size();
        out.append(text.substr(pos, value - pos));
        out.append(kRedacted);
        std::size_t end = value_end(text, value);
        // A value that swallowed the start of a marker with a space in it ("key=Authorization: Bearer X")
        // would leave that marker's own value in the clear: the redaction runs on through it.
        for (bool grew = true; grew;) {
            grew = false;
            for (auto marker : kMarkers) {
                std::size_t space = marker.find(' ');
                if (space == std::string_view::npos || end < value + space) continue;
                std::size_t start = end - space;
                if (text.substr(start).starts_with(marker)) {
                    end = value_end(text, start + marker.size());
                    grew = true;
                }
            }
        }
        pos = end;
    }
}

std::string redact_service_text(std::string_view text, std::string_view secret) {
    if (secret.empty()) return redact_secrets(text);
    std::string replaced;
    replaced.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t at = text.find(secret); at != std::string_view::npos; at = text.find(secret, pos)) {
        replaced.append(text.substr(pos, at - pos));
        replaced.append(kRedacted);
        pos = at + secret.size();
    }
    replaced.append(text.substr(pos));
    return redact_secrets(replaced);
}

}  // namespace vokari::providers::translate
