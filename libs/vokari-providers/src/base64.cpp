#include "vokari/providers/base64.hpp"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__) && !defined(__AVX2__)
#define VOKARI_BASE64_WIDE 1
bool wide() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

// 24 bytes become 32 characters per step: each group of three bytes is spread over a 32-bit lane
// as b, a, c, b, whose four six-bit fields two multiplies move into the lane's four bytes; the
// values then become characters by the offset of their range (A-Z, a-z, 0-9, +, /). Reads 28
// bytes for the 24 it takes. Gives the bytes taken.
__attribute__((target("avx2"))) std::size_t encode_wide(const std::uint8_t* src, std::size_t n, char* dst) {
    const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                            1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    const __m256i offsets = _mm256_setr_epi8(65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0,  //
                                             65, 71, -4, -4, -4, -4, -4, -4, -4, -4, -4, -4, -19, -16, 0, 0);
    std::size_t i = 0;
    for (; i + 28 <= n; i += 24) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 12));
        const __m256i in = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), spread);
        const __m256i first_third = _mm256_mulhi_epu16(_mm256_and_si256(in, _mm256_set1_epi32(0x0fc0fc00)),
                                                       _mm256_set1_epi32(0x04000040));
        const __m256i second_fourth = _mm256_mullo_epi16(_mm256_and_si256(in, _mm256_set1_epi32(0x003f03f0)),
                                                         _mm256_set1_epi32(0x01000010));
        const __m256i values = _mm256_or_si256(first_third, second_fourth);
        // 0-25 take offset 0, 26-51 offset 1, 52-61 offsets 2-11, 62 and 63 offsets 12 and 13.
        __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
        range = _mm256_sub_epi8(range, _mm256_cmpgt_epi8(values, _mm256_set1_epi8(25)));
        const __m256i text = _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, range));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i / 3 * 4), text);
    }
    return i;
}

// All ones in the bytes from low to high.
__attribute__((target("avx2"))) inline __m256i within(__m256i c, char low, char high) {
    return _mm256_and_si256(_mm256_cmpgt_epi8(c, _mm256_set1_epi8(static_cast<char>(low - 1))),
                            _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(high + 1)), c));
}

// 32 characters become 24 bytes per step, while every character is in the alphabet; stops at the
// first step that holds another. Gives the characters taken.
__attribute__((target("avx2"))) std::size_t decode_wide(const char* src, std::size_t n, std::uint8_t* dst) {
    const __m256i gather = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                            2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // Bytes from 128 up compare as negative and so fall in no range.
        const __m256i upper = within(c, 'A', 'Z'), lower = within(c, 'a', 'z'), digit = within(c, '0', '9');
        const __m256i plus = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('+'));
        const __m256i slash = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('/'));
        const __m256i known = _mm256_or_si256(_mm256_or_si256(upper, lower), _mm256_or_si256(digit, _mm256_or_si256(plus, slash)));
        if (_mm256_movemask_epi8(known) != -1) break;
        __m256i shift = _mm256_and_si256(upper, _mm256_set1_epi8(-65));
        shift = _mm256_or_si256(shift, _mm256_and_si256(lower, _mm256_set1_epi8(-71)));
        shift = _mm256_or_si256(shift, _mm256_and_si256(digit, _mm256_set1_epi8(4)));
        shift = _mm256_or_si256(shift, _mm256_and_si256(plus, _mm256_set1_epi8(19)));
        shift = _mm256_or_si256(shift, _mm256_and_si256(slash, _mm256_set1_epi8(16)));
        const __m256i values = _mm256_add_epi8(c, shift);
        // Four six-bit values to one 24-bit number per lane, its bytes then in order.
        const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
        const __m256i lanes = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(lanes, gather),
                                                           _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i / 4 * 3), _mm256_castsi256_si128(packed));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i / 4 * 3 + 16), _mm256_extracti128_si256(packed, 1));
    }
    return i;
}
#endif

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
#ifdef VOKARI_BASE64_WIDE
    if (wide()) {
        i = encode_wide(src, bytes.size(), dst);
        dst += i / 3 * 4;
    }
#endif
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
    std::size_t g = 0;
#ifdef VOKARI_BASE64_WIDE
    if (wide()) {
        g = decode_wide(text.data(), whole * 4, dst) / 4;
        dst += g * 3;
    }
#endif
    for (; g < whole; ++g) {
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
