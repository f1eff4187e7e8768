#pragma once
// The routes in effect resolved to present endpoints; the speak cable's output; VB-CABLE's
// endpoints found by their names (right after the driver installation, before detection can
// relate them to the driver).
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vokari/audio/controller.hpp"
#include "vokari/audio/virtual_mic.hpp"
#include "vokari/cables/routes.hpp"
#include "vokari/core/result.hpp"

namespace vokari::audio {
class PlaybackQueue;
}

namespace vokari::cables {

using Endpoints = std::vector<audio::AudioDevice>;

// The reason a speak cable cannot open while no route names it; the window words it for the user.
inline constexpr const char* kSpeakCableUnconfigured = "Windows Speak cable is not configured";

// The render endpoint, then the capture endpoint.
struct CablePair {
    audio::AudioDevice render;
    audio::AudioDevice capture;
};

// A missing endpoint's error carries ErrorCode::DeviceMissing and the id as its subject.
Result<audio::AudioDevice, Error> find_configured_endpoint(const Endpoints& list, std::string_view id,
                                                          audio::DeviceDirection direction);
Result<CablePair, Error> resolve_speak_cable(const CableRoutes& routes, const Endpoints& capture,
                                             const Endpoints& render);
Result<CablePair, Error> resolve_listen_cable(const CableRoutes& routes, const Endpoints& capture,
                                              const Endpoints& render);
Result<std::pair<CablePair, CablePair>, Error> resolve_cables(const CableRoutes& routes, const Endpoints& capture,
                                                             const Endpoints& render);

// The published listen cable resolves to present endpoints; never fails.
bool listen_cable_ready();

// An output stream on the published speak cable's render endpoint, playing `queue`.
Result<audio::AudioStream, Error> open_speak_cable_output(std::shared_ptr<audio::PlaybackQueue> queue);
// The same as the virtual microphone follower's opener.
audio::SpeakCableOpener speak_cable_opener();

Result<std::optional<CableRoutes>, Error> vbcable_routes_by_name(const Endpoints& list);
Result<std::optional<std::string>, Error> find_vbcable_endpoint_by_name(const Endpoints& list,
                                                                        audio::DeviceDirection direction);
bool matches_vbcable_name(const audio::AudioDevice& endpoint, audio::DeviceDirection direction);

}  // namespace vokari::cables
