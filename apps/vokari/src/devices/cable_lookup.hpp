#pragma once
// What the device code needs of the cable code: which endpoints belong to a cable, whether the
// listen cable is ready, the speak cable's output and the listen cable's two endpoints, behind
// one replaceable record so that tests can put other cables in place.
#include <functional>
#include <memory>
#include <vector>

#include "vokari/audio/controller.hpp"
#include "vokari/audio/device_news.hpp"
#include "vokari/audio/virtual_mic.hpp"
#include "vokari/core/result.hpp"

namespace vokari::devices {

// The listen cable's render and capture endpoints, as the route registry names them.
struct ListenCableEndpoints {
    audio::AudioDevice render;
    audio::AudioDevice capture;
};

struct CableLookup {
    std::function<bool(const audio::AudioDevice&)> is_cable_endpoint;
    // The same test for a whole listing, with one look at the device tree (empty: device by device).
    std::function<std::vector<bool>(const std::vector<audio::AudioDevice>&)> cable_endpoints;
    std::function<bool()> listen_cable_ready;
    audio::SpeakCableOpener open_speak_cable_output;
    // The listen capture id configured, then the two endpoints found among the present ones.
    std::function<Result<ListenCableEndpoints, Error>()> resolve_listen_cable;
};

// The cable code's lookups over the route registry; what the program uses.
CableLookup registered_cables();

// Replaces the process-wide lookups (missing members keep the ones in place) and tells the
// followers, as new routes do.
void install_cable_lookup(CableLookup lookup);
CableLookup cable_lookup();

// What a device follower wakes on: the sound server's devices and the cable routes.
audio::DeviceNews follower_news();

}  // namespace vokari::devices
