// The contact page's QR image comes from a web site: whatever the bytes, decoding must not crash,
// and an image it gives back holds exactly its pixels, within the size bounds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "vokari/account/contact.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace contact = vokari::account::contact;
    const auto image = contact::decode_support_image(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!image) {
        if (vokari::account::failure_text(image.error()).empty()) std::abort();
        return 0;
    }
    if (image->width == 0 || image->height == 0 || image->width > contact::kMaxSide || image->height > contact::kMaxSide ||
        image->rgba.size() != static_cast<std::size_t>(image->width) * image->height * 4) {
        std::fprintf(stderr, "an image of %ux%u with %zu bytes\n", image->width, image->height, image->rgba.size());
        std::abort();
    }
    return 0;
}
