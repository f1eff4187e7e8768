#include "vokari/providers/base64.hpp"

#include <array>
#include <bit>
#include <cstring>

namespace vokari::providers::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> make_values() {
    std::array<std::int8_t, 256> v{};
    for (auto& x : v) x = -1;
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return v;
}
constexpr auto kValues = make_values();

// The two characters of every 12 bits, in memory order: a group of three bytes is two lookups
// and one store.
constexpr std::array<std::uint16_t, 4096> make_pairs() {
    constexpr bool little = std::endian::native == std::endian::little;
    std::array<std::uint16_t, 4096> p{};
    for (std::size_t v = 0; v < p.size(); ++v) {
        const unsigned first = static_cast<unsigned char>(kAlphabet[v >> 6]);
        const unsigned second = static_cast<unsigned char>(kAlphabet[v & 63]);
        p[v] = static_cast<std::uint16_t>(little ? (first | second << 8) : (first << 8 | second));
    }
    return p;
}
constexpr auto kPairs = make_pairs();

}  // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    append_encoded(out, bytes);
    return out;
}

void append_encoded(std::string& out, std::span<const std::uint8_t> bytes) {
    const std::size_t first = out.size();
    out.resize(first + (bytes.size() + 2) / 3 * 4);
    char* dst = out.data() + first;
    std::size_t i = 0;
    const std::uint8_t* src = bytes.data();
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = std::uint32_t{src[i]} << 16 | std::uint32_t{src[i + 1]} << 8 | src[i + 2];
        // The four characters go out in one store: a store through a char pointer may alias the
        // input, and four of them would make every group read its input again.
        const std::uint16_t group[2] = {kPairs[n >> 12], kPairs[n & 0xfff]};
        std::memcpy(dst, group, 4);
        dst += 4;
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t n = std::uint32_t{bytes[i]} << 16 | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
        dst[0] = kAlphabet[n >> 18];
        dst[1] = kAlphabet[(n >> 12) & 63];
        dst[2] = rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        dst[3] = '=';
    }
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> out(text.size() / 4 * 3 - pad);
    std::uint8_t* dst = out.data();
    const std::size_t groups = text.size() / 4;
    // Whole groups first: no padding can be in them.
    const std::size_t whole = pad == 0 ? groups : groups - 1;
    for (std::size_t g = 0; g < whole; ++g) {
        const char* at = text.data() + 4 * g;
        const std::int32_t a = kValues[static_cast<unsigned char>(at[0])];
        const std::int32_t b = kValues[static_cast<unsigned char>(at[1])];
        const std::int32_t c = kValues[static_cast<unsigned char>(at[2])];
        const std::int32_t d = kValues[static_cast<unsigned char>(at[3])];
        if ((a | b | c | d) < 0) return std::nullopt;
        const auto n = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6 | d);
        const std::uint8_t group[3] = {static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                                       static_cast<std::uint8_t>(n)};
        std::memcpy(dst, group, 3);
        dst += 3;
    }
    if (whole == groups) return out;
    const char* at = text.data() + 4 * whole;
    const std::size_t data_chars = 4 - pad;
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        std::int8_t v = 0;
        if (k < data_chars) {
            v = kValues[static_cast<unsigned char>(at[k])];
            if (v < 0) return std::nullopt;
        }
        n = n << 6 | static_cast<std::uint32_t>(v);
    }
    // The bits a short group leaves unused must be zero, else two texts would decode alike.
    if (data_chars == 3 && (n & 0xFF) != 0) return std::nullopt;
    if (data_chars == 2 && (n & 0xFFFF) != 0) return std::nullopt;
    dst[0] = static_cast<std::uint8_t>(n >> 16);
    if (data_chars == 3) dst[1] = static_cast<std::uint8_t>(n >> 8);
    return out;
}

}  // namespace vokari::providers::base64
