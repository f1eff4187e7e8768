#pragma once
// Keeps the system's own virtual devices and other vendors' virtual cables and mixers out of the
// microphone and listening-source pickers.
#include <cstdint>
#include <string>
#include <vector>

namespace vokari::engine::translate {

struct DeviceDescriptor {
    std::string id;
    std::string name;
    std::string unique_id;  // on Windows the endpoint id again
    std::uint32_t value = 0;  // the caller's own, copied through
};

using DeviceEntry = DeviceDescriptor;

bool is_virtual_audio_device(const DeviceDescriptor& device);

// The devices that are not virtual, in their input order.
std::vector<DeviceEntry> collect_device_entries(const std::vector<DeviceDescriptor>& devices);

}  // namespace vokari::engine::translate
