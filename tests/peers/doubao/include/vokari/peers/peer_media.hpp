#pragma once
// What the fake translation services send as translated speech: a plain tone, and Base64 for the
// JSON services. Written apart from the client's codecs so that a fault there shows.
#include <cmath>
#include <cstdint>
#include <string>

#include <openssl/evp.h>

namespace vokari::peers {

// 16-bit little-endian mono samples of a sine tone.
inline std::string tone(int ms, int rate, double hz = 440.0) {
    std::string pcm;
    int samples = rate * ms / 1000;
    for (int i = 0; i < samples; ++i) {
        auto s = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate));
        pcm.push_back(static_cast<char>(s & 0xFF));
        pcm.push_back(static_cast<char>((s >> 8) & 0xFF));
    }
    return pcm;
}

inline std::string base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace vokari::peers
