/*
 * Filters virtual audio devices out of a device list. A device is dropped on an exact unique id,
 * on a product name found in its name with matching case, or on a cable fragment found in its
 * lower-cased name. The devices that remain keep their order.
 */
#include "vokari/engine/device_filter.hpp"

#include <array>
#include <string_view>

namespace vokari::engine::translate {
namespace {

constexpr std::array<std::string_view, 3> kVirtualUniqueIds{"VokariVirtualMic2ch_UID", "VokariMeetingBus2ch_UID",
                                                            "QuilloVirtualAudio2ch_UID"};
// Matched with their case.
constexpr std::array<std::string_view, 3> kProductNames{"VokariVirtualMic", "VokariMeetingBus", "QuilloVirtualAudio"};
// Matched against the ASCII-lower-cased name.
constexpr std::array<std::string_view, 9> kCableFragments{"vb-audio",    "virtual cable", "cable input",
                                                          "cable output", "cable-a",       "cable-b",
                                                          "voicemeeter",  "hi-fi cable",   "hifi cable"};

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes outside A to Z pass through unchanged, so UTF-8 names stay intact.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

bool is_virtual_audio_device(const DeviceDescriptor& device) {
    for (auto id : kVirtualUniqueIds) {
        if (device.unique_id == id) return true;
    }
    for (auto name : kProductNames) {
        if (device.name.find(name) != std::string::npos) return true;
    }
    const std::string lower = ascii_lower(device.name);
    // The fragments must be stored in lower case, or they could never match: "VB-Audio Cable" is
    // searched as "vb-audio cable".
    for (auto fragment : kCableFragments) {
        if (lower.find(fragment) != std::string::npos) return true;
    }
    return false;
}

std::vector<DeviceEntry> collect_device_entries(const std::vector<DeviceDescriptor>& devices) {
    std::vector<DeviceEntry> out;
    for (const auto& d : devices) {
        if (!is_virtual_audio_device(d)) out.push_back(d);
    }
    return out;
}

}  // namespace vokari::engine::translate
