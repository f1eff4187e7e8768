// Imported reference recordings are any file the user picks. Whatever the bytes, the decoder
// must not crash, and a clip it accepts must describe samples that lie inside the file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vokari/audio/reference.hpp"

namespace {

namespace reference = vokari::audio::reference;

void check(std::vector<std::uint8_t> bytes) {
    const std::size_t length = bytes.size();
    auto clip = reference::decode_reference_wav(std::move(bytes));
    if (!clip) return;
    const bool fits = clip->bytes.size() == length && clip->frames > 0 && clip->data_offset >= 12 &&
                      clip->data_offset + 2 * clip->frames <= length && clip->rate >= 8000 && clip->rate <= 192000 &&
                      clip->duration_ms == clip->frames * 1000 / clip->rate && clip->clipped <= clip->frames &&
                      clip->peak > 0.0f && clip->peak <= 1.0f && std::isfinite(clip->rms) && clip->rms <= clip->peak;
    if (!fits) {
        std::fprintf(stderr, "an accepted clip does not fit its file\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    check(bytes);
    // The same bytes with a RIFF length that matches, so mutations reach the chunks behind it.
    if (size >= 8 && size < 0xFFFFFFFFu) {
        const auto riff = static_cast<std::uint32_t>(size - 8);
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
        check(std::move(bytes));
    }
    return 0;
}
