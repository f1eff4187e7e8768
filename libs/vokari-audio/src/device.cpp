#include "controller_internal.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/core/quote.hpp"

namespace vokari::audio {
namespace {

// Invalid UTF-8 sequences become U+FFFD, one per maximal invalid prefix.
std::string sanitize_utf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto b0 = static_cast<unsigned char>(in[i]);
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b0 < 0x80) {
            len = 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        }
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        std::size_t good = 1;
        while (good < len && i + good < in.size()) {
            const auto b = static_cast<unsigned char>(in[i + good]);
            const unsigned char l = good == 1 ? lo : 0x80;
            const unsigned char h = good == 1 ? hi : 0xBF;
            if (b < l || b > h) break;
            ++good;
        }
        if (good == len) {
            out.append(in.substr(i, len));
        } else {
            out += "\xEF\xBF\xBD";
        }
        i += good;
    }
    return out;
}

}  // namespace

bool DeviceSelection::matches(const AudioDevice& device) const {
    return kind == Kind::Id ? device.id == text : device.name == text;
}

std::string DeviceSelection::describe() const {
    return std::string(kind == Kind::Id ? "Id(" : "Name(") + debug_quote(text) + ")";
}

namespace detail {

Result<AudioDevice, Error> convert_device(const cubeb_device_info& info, DeviceDirection direction) {
    if (info.device_id == nullptr || info.device_id[0] == '\0') return Err(error_kind::kDeviceUnusable, "device has no stable identifier");
    if (info.max_channels > 65535) return Err(error_kind::kDeviceUnusable, "invalid channel count");
    AudioDevice device;
    device.id = sanitize_utf8(info.device_id);
    device.name = info.friendly_name ? sanitize_utf8(info.friendly_name) : std::string();
    device.rate = info.default_rate;
    device.channels = static_cast<std::uint16_t>(info.max_channels);
    device.direction = direction;
    device.is_default = (info.preferred & CUBEB_DEVICE_PREF_MULTIMEDIA) != 0;
    return device;
}

}  // namespace detail

}  // namespace vokari::audio
