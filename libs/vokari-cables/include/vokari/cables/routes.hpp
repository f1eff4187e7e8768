#pragma once
// The cable routes: the endpoint ids of the speak cable (the translated voice is played into its
// render side; the meeting records its capture side) and of the listen cable (the meeting plays
// into its render side; we record its capture side). The process-wide registry holds the routes
// in effect; the ordinary device lists ask it so that they never offer a cable.
#include <string>
#include <string_view>

#include "vokari/audio/device_news.hpp"
#include "vokari/core/result.hpp"

namespace vokari::platform {
class DeviceTree;
}

namespace vokari::cables {

// Field for field the settings' windows_audio record; an empty id means not configured.
struct CableRoutes {
    std::string speak_render_id;
    std::string speak_capture_id;
    std::string listen_render_id;
    std::string listen_capture_id;

    bool operator==(const CableRoutes&) const = default;
    bool all_empty() const {
        return speak_render_id.empty() && speak_capture_id.empty() && listen_render_id.empty() &&
               listen_capture_id.empty();
    }
    // True when a non-empty id equals one of the four exactly.
    bool contains_endpoint(std::string_view id) const;
};

Result<void, Error> validate_routes(const CableRoutes& routes);

// Empties the registry, then stores valid routes; all-empty or invalid routes leave it empty.
Result<void, Error> publish_routes(CableRoutes routes);
Result<CableRoutes, Error> current_routes();
// Told after each publish, and when the lookup that reads the routes is replaced: the devices
// the program means by its cables may have changed.
audio::NewsBoard& route_news();

// Whether the endpoint is under a VB-Audio cable driver, or named by the routes in effect.
bool is_cable_endpoint(std::string_view endpoint_id);
bool is_cable_endpoint(platform::DeviceTree& tree, std::string_view endpoint_id);
// Whether the endpoint's node or one of its first seven ancestors carries a cable hardware id.
bool is_vb_audio_endpoint(platform::DeviceTree& tree, std::string_view endpoint_id);

// Cable hardware ids: exactly 13 bytes, compared ignoring ASCII case.
bool is_cable_hardware_id(std::string_view id, std::string_view cable_id);
bool is_any_cable_hardware_id(std::string_view id);

}  // namespace vokari::cables
