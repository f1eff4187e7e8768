#pragma once
// The device tree the cable code walks: present device nodes with their hardware ids, status and
// parents, and the endpoints' form factor. On Windows the configuration manager and the endpoint
// property store; on Linux a snapshot of the sound server (a sink tagged "vokari.hardware_id" is
// a device node, its sink is the endpoint below it, a monitor or remap source hangs under its
// sink or master).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vokari::platform {

using DevNode = std::uint64_t;

struct DevNodeStatus {
    std::uint32_t status = 0;   // DN_* flags
    std::uint32_t problem = 0;  // CM_PROB_* number, 0 for none
};

inline constexpr std::uint32_t kDnStarted = 0x8;
inline constexpr std::uint32_t kDnNeedRestart = 0x100;
inline constexpr std::uint32_t kProblemNeedRestart = 14;
// Endpoint form factor "Speakers".
inline constexpr std::uint32_t kFormFactorSpeakers = 1;

struct DeviceIdList {
    enum class Outcome : std::uint8_t { Ok, SizeFailed, Changed };
    Outcome outcome = Outcome::Ok;
    std::vector<std::string> ids;  // instance ids of the present devices, in the system's order
};

class DeviceTree {
public:
    virtual ~DeviceTree() = default;
    // One attempt at listing the present devices; Changed when the list grew while being read.
    virtual DeviceIdList present_device_ids() = 0;
    virtual std::optional<DevNode> locate(std::string_view instance_id) = 0;
    // Empty when the node has none or they cannot be read.
    virtual std::vector<std::string> hardware_ids(DevNode node) = 0;
    virtual std::optional<DevNodeStatus> status(DevNode node) = 0;
    virtual std::optional<DevNode> parent(DevNode node) = 0;
    // The endpoint's form factor, when it can be read.
    virtual std::optional<std::uint32_t> endpoint_form_factor(std::string_view endpoint_id) = 0;
};

// The instance id of an audio endpoint's own node.
inline std::string endpoint_instance_id(std::string_view endpoint_id) {
    std::string out = "SWD\\MMDEVAPI\\";
    out += endpoint_id;
    return out;
}

// The system's tree. On Linux a snapshot taken now (nullptr when the sound server cannot be
// reached); on Windows live queries.
std::unique_ptr<DeviceTree> open_device_tree();

// Which run of the sound server answers now: one restarted since is another run, and whatever
// was connected to the old one (an audio context, its device lists) is stale. None while no
// server answers. Windows's audio service outlives the session: always the same.
std::optional<std::uint32_t> sound_server_run();

}  // namespace vokari::platform
