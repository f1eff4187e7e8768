/*
 * Turns configured endpoint ids into devices that are present now, and opens the speak cable on
 * the result. Resolving validates the routes, then looks up the render id and the capture id in
 * their own lists, and the first failure is the one returned. The functions that use the published
 * routes read the registry and the controller's lists on each call and keep nothing between calls.
 * The name matching at the end is a separate path that needs neither routes nor the device tree
 * and yields speak ids only.
 */
#include "vokari/cables/resolve.hpp"

#include <fmt/format.h>

#include "vokari/audio/device_fault.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/cables/detection.hpp"
#include "vokari/platform/device_tree.hpp"

namespace vokari::cables {
namespace {

using audio::AudioDevice;
using audio::DeviceDirection;

const char* direction_word(DeviceDirection d) { return d == DeviceDirection::Output ? "Output" : "Input"; }

// Changes only A to Z, so the bytes of non-ASCII characters in a device name stay as they are.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Shared by both cables. The whole route set is validated first, so an error found there stops
// either cable, whichever half it concerns.
Result<CablePair, Error> resolve_pair(const CableRoutes& routes, const std::string& render_id,
                                      const std::string& capture_id, const char* missing, std::string_view direction,
                                      const Endpoints& capture, const Endpoints& render) {
    auto valid = validate_routes(routes);
    if (!valid) return Err(valid.error());
    // The empty render id alone marks a cable as not configured; the error's subject is the word
    // "speak" or "listen", not an endpoint id.
    if (render_id.empty()) {
        return Err(Error(ErrorCode::CableUnconfigured, missing).about(std::string(direction)));
    }
    // Render comes first, so when both ends are missing the error names the render id.
    auto r = find_configured_endpoint(render, render_id, DeviceDirection::Output);
    if (!r) return Err(r.error());
    auto c = find_configured_endpoint(capture, capture_id, DeviceDirection::Input);
    if (!c) return Err(c.error());
    return CablePair{std::move(*r), std::move(*c)};
}

struct Lists {
    Endpoints capture;
    Endpoints render;
};

Result<Lists, Error> unfiltered_lists(const audio::AudioController& controller) {
    auto capture = controller.list_devices(DeviceDirection::Input);
    if (!capture) return Err(capture.error());
    auto render = controller.list_devices(DeviceDirection::Output);
    if (!render) return Err(render.error());
    return Lists{std::move(*capture), std::move(*render)};
}

}  // namespace

// Both id and direction must match, so an id listed only under the other direction counts as
// missing. The scan runs on after a match, because a second one is an error and not a choice. The
// result is a copy and does not depend on the list.
Result<AudioDevice, Error> find_configured_endpoint(const Endpoints& list, std::string_view id,
                                                   DeviceDirection direction) {
    const AudioDevice* found = nullptr;
    for (const auto& e : list) {
        if (e.id != id || e.direction != direction) continue;
        if (found) {
            return Err(ErrorCode::CableResolve,
                       fmt::format("configured {} endpoint {} is ambiguous", direction_word(direction), id));
        }
        found = &e;
    }
    if (!found) {
        return Err(Error(ErrorCode::DeviceMissing,
                         fmt::format("configured {} endpoint {} is unavailable", direction_word(direction), id))
                       .about(std::string(id)));
    }
    return *found;
}

Result<CablePair, Error> resolve_speak_cable(const CableRoutes& routes, const Endpoints& capture,
                                             const Endpoints& render) {
    return resolve_pair(routes, routes.speak_render_id, routes.speak_capture_id,
                        kSpeakCableUnconfigured, "speak", capture, render);
}

Result<CablePair, Error> resolve_listen_cable(const CableRoutes& routes, const Endpoints& capture,
                                              const Endpoints& render) {
    return resolve_pair(routes, routes.listen_render_id, routes.listen_capture_id,
                        "Windows Listen cable is not configured", "listen", capture, render);
}

// Both or nothing: a speak failure is returned before the listen cable is looked at.
Result<std::pair<CablePair, CablePair>, Error> resolve_cables(const CableRoutes& routes, const Endpoints& capture,
                                                             const Endpoints& render) {
    auto speak = resolve_speak_cable(routes, capture, render);
    if (!speak) return Err(speak.error());
    auto listen = resolve_listen_cable(routes, capture, render);
    if (!listen) return Err(listen.error());
    return std::pair{std::move(*speak), std::move(*listen)};
}

// An unreadable registry, no controller, a failed listing and an unresolved cable all give the
// same false; a caller that needs the reason must use resolve_listen_cable. Each call lists the
// devices anew.
bool listen_cable_ready() {
    auto routes = current_routes();
    if (!routes) return false;
    auto controller = audio::AudioController::shared();
    if (!controller) return false;
    auto lists = unfiltered_lists(*controller);
    if (!lists) return false;
    return resolve_listen_cable(*routes, lists->capture, lists->render).has_value();
}

// The capture end must be present as well, although only the render end is opened: sound played
// into a cable with no capture side would reach nobody.
Result<audio::AudioStream, Error> open_speak_cable_output(std::shared_ptr<audio::PlaybackQueue> queue) {
    auto routes = current_routes();
    if (!routes) return Err(routes.error());
    auto controller = audio::AudioController::shared();
    if (!controller) return Err(controller.error());
    // Only this id leaves the block below, so both device lists are released before the stream is
    // requested.
    std::string render_id;
    {
        auto lists = unfiltered_lists(*controller);
        if (!lists) return Err(lists.error());
        auto pair = resolve_speak_cable(*routes, lists->capture, lists->render);
        if (!pair) return Err(pair.error());
        render_id = std::move(pair->render.id);
    }
    return controller->request_output(audio::DeviceSelection::id(std::move(render_id)), std::move(queue));
}

// The opener holds no routes of its own. Each call resolves the published ones, so opening again
// after a publish uses the new cable.
audio::SpeakCableOpener speak_cable_opener() {
    return [](const std::shared_ptr<audio::PlaybackQueue>& queue) -> Result<audio::OpenedOutput, Error> {
        auto stream = open_speak_cable_output(queue);
        if (!stream) return Err(stream.error());
        // Read before the stream is moved into the result below, after which it could no longer be
        // asked.
        const std::uint32_t rate = stream->rate();
        // The meeting records the cable's capture end: the cable is whole while the tree still
        // holds it (a tree that cannot be read says nothing; the stream's own end tells then).
        auto whole = []() {
            // Looks up the routes at the time of the question, not those the stream was opened
            // with. It captures nothing, so it does not depend on the stream's lifetime. With no
            // routes or no capture id it answers true, as there is no end to look for.
            auto routes = current_routes();
            if (!routes || routes->speak_capture_id.empty()) return true;
            auto tree = platform::open_device_tree();
            return !tree || tree->locate(platform::endpoint_instance_id(routes->speak_capture_id)).has_value();
        };
        return audio::OpenedOutput{std::move(*stream), rate, std::move(whole)};
    };
}

// The suffix must match in exact case; the other tests ignore ASCII case. As an output, "CABLE
// Input (VB-Audio Virtual Cable)" matches and "CABLE Output (VB-Audio Virtual Cable)" does not. A
// name with another beginning but the same suffix still matches.
bool matches_vbcable_name(const AudioDevice& endpoint, DeviceDirection direction) {
    constexpr std::string_view kSuffix = "(VB-Audio Virtual Cable)";
    const std::string& name = endpoint.name;
    if (endpoint.direction != direction) return false;
    if (name.size() < kSuffix.size() || !name.ends_with(kSuffix)) return false;
    const std::string lower = ascii_lower(name);
    // Refuses the 16-channel endpoints, which can carry the same suffix and would otherwise count
    // as a second match.
    if (lower.find("16ch") != std::string::npos || lower.find("16 ch") != std::string::npos) return false;
    // The other side of the cable carries the same suffix: "CABLE Output" is the capture side.
    if (direction == DeviceDirection::Output) return !lower.starts_with("cable output");
    return !lower.starts_with("cable input");
}

// No match is an empty value, not an error; two matches are an error, since the names give no
// ground for choosing one.
Result<std::optional<std::string>, Error> find_vbcable_endpoint_by_name(const Endpoints& list,
                                                                        DeviceDirection direction) {
    std::optional<std::string> found;
    for (const auto& e : list) {
        if (!matches_vbcable_name(e, direction)) continue;
        if (found) return Err(ErrorCode::CableResolve, "Multiple VB-CABLE endpoints match; reconnect the intended cable");
        found = e.id;
    }
    return found;
}

Result<std::optional<CableRoutes>, Error> vbcable_routes_by_name(const Endpoints& list) {
    auto render = find_vbcable_endpoint_by_name(list, DeviceDirection::Output);
    if (!render) return Err(render.error());
    auto capture = find_vbcable_endpoint_by_name(list, DeviceDirection::Input);
    if (!capture) return Err(capture.error());
    // One side alone gives no routes and no error, for example when the render endpoint is listed
    // but the capture endpoint is not.
    if (!*render || !*capture) return std::optional<CableRoutes>{};
    // The listen ids stay empty, so a caller that already has a listen cable must merge these
    // routes and not replace its own with them.
    CableRoutes routes;
    routes.speak_render_id = std::move(**render);
    routes.speak_capture_id = std::move(**capture);
    return std::optional<CableRoutes>{std::move(routes)};
}

}  // namespace vokari::cables
