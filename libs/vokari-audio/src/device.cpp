#include "controller_internal.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/core/quote.hpp"
#include "vokari/core/utf8.hpp"

namespace vokari::audio {

bool DeviceSelection::matches(const AudioDevice& device) const {
    return kind == Kind::Id ? device.id == text : device.name == text;
}

std::string DeviceSelection::describe() const {
    return std::string(kind == Kind::Id ? "Id(" : "Name(") + debug_quote(text) + ")";
}

namespace detail {

Result<AudioDevice, Error> convert_device(const cubeb_device_info& info, DeviceDirection direction) {
    if (info.device_id == nullptr || info.device_id[0] == '\0') return Err(ErrorCode::AudioDeviceUnusable, "device has no stable identifier");
    if (info.max_channels > 65535) return Err(ErrorCode::AudioDeviceUnusable, "invalid channel count");
    AudioDevice device;
    device.id = utf8::replace_invalid(info.device_id);
    device.name = info.friendly_name ? utf8::replace_invalid(info.friendly_name) : std::string();
    device.rate = info.default_rate;
    device.channels = static_cast<std::uint16_t>(info.max_channels);
    device.direction = direction;
    device.is_default = (info.preferred & CUBEB_DEVICE_PREF_MULTIMEDIA) != 0;
    return device;
}

}  // namespace detail

}  // namespace vokari::audio
