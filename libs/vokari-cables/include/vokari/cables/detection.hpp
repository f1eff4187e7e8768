#pragma once
// Detection of the two VB-Audio cables: VB-CABLE (speak route) and Hi-Fi Cable (listen route).
// Each cable driver is one device node recognised by its hardware id, with one stereo render and
// one stereo capture endpoint below it. Detection keeps no state and may run on any thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vokari/audio/controller.hpp"
#include "vokari/cables/cable_names.hpp"
#include "vokari/cables/routes.hpp"
#include "vokari/core/result.hpp"
#include "vokari/platform/device_tree.hpp"

namespace vokari::cables {

struct CableState {
    enum class Kind : std::uint8_t { NotInstalled, NotReady, RestartRequired, NeedsAttention, Ready };
    // What needs attention, for the words of the system the cables live on.
    enum class Fault : std::uint8_t { Other, DuplicateDevices, NotStarted, AmbiguousEndpoints, SampleRatesDiffer };
    Kind kind = Kind::NotInstalled;
    std::string message;  // NeedsAttention only, in the driver system's English
    Fault fault = Fault::Other;
    std::uint32_t render_rate = 0, capture_rate = 0;  // SampleRatesDiffer only

    static CableState of(Kind k) { return {k, {}}; }
    static CableState attention(std::string m, Fault f = Fault::Other) { return {Kind::NeedsAttention, std::move(m), f}; }
    bool ready() const { return kind == Kind::Ready; }
    bool operator==(const CableState&) const = default;
};

struct CableDetection {
    // Speak ids: VB-CABLE's pair; listen ids: Hi-Fi Cable's pair; empty where a cable has none.
    CableRoutes routes;
    // Capture endpoints, then render endpoints, as listed during this detection.
    std::vector<audio::AudioDevice> endpoints;
    CableState vbcable;
    CableState hifi;
};

// One node carrying a cable hardware id; only during one detection.
struct CableDevice {
    std::string hardware_id;  // as the node reports it
    platform::DevNode device = 0;
    bool started = false;
};

struct CableEvaluation {
    CableState state;
    std::optional<std::pair<std::string, std::string>> pair;  // render id, capture id
};

// Capture endpoints followed by render endpoints, unfiltered.
using EndpointLister = std::function<Result<std::vector<audio::AudioDevice>, Error>()>;

// The shared controller's capture list, then its render list.
Result<std::vector<audio::AudioDevice>, Error> list_all_endpoints();

Result<CableDetection, Error> detect_virtual_cables(platform::DeviceTree& tree, const EndpointLister& list);
// The system's device tree and the shared controller's endpoints.
Result<CableDetection, Error> detect_virtual_cables();

// "{id}:{rate}:{channels}" of the route endpoints, sorted by bytes and joined by "|"; empty
// unless both cables are ready.
std::string cable_fingerprint(const CableDetection& detection);

CableEvaluation evaluate_cable(platform::DeviceTree& tree, const std::vector<CableDevice>& devices,
                               const std::vector<audio::AudioDevice>& endpoints, std::string_view hardware_id);
bool endpoint_under_device(platform::DeviceTree& tree, std::string_view endpoint_id, platform::DevNode device);
bool keep_vbcable_render_endpoint(platform::DeviceTree& tree, std::string_view hardware_id,
                                  const audio::AudioDevice& endpoint);
bool matches_cable_hardware_id(const CableDevice& device, std::string_view hardware_id);

}  // namespace vokari::cables
