/*
 * Holds one process-wide record of cable functions, built from the route registry on first use and
 * replaceable member by member. Readers receive a copy taken under the mutex and call its
 * functions after the lock is released. Installing new functions also posts to the route news,
 * which follower_news combines with the sound server's news.
 */
#include "devices/cable_lookup.hpp"

#include <mutex>

#include "devices/audio_devices.hpp"
#include "devices/texts.hpp"
#include "vokari/cables/resolve.hpp"
#include "vokari/cables/routes.hpp"
#include "vokari/platform/device_tree.hpp"

namespace vokari::devices {

namespace {

std::mutex& lookup_mutex() {
    static std::mutex m;
    return m;
}

// Callers must hold lookup_mutex, because the returned reference is to the shared record itself.
CableLookup& installed() {
    static CableLookup lookup = registered_cables();
    return lookup;
}

void install_lookup(CableLookup lookup) {
    std::lock_guard lock(lookup_mutex());
    CableLookup& current = installed();
    // A replaced single test also replaces the listing's, which would not know it.
    if (lookup.is_cable_endpoint) {
        current.is_cable_endpoint = std::move(lookup.is_cable_endpoint);
        current.cable_endpoints = std::move(lookup.cable_endpoints);
    } else if (lookup.cable_endpoints) {
        current.cable_endpoints = std::move(lookup.cable_endpoints);
    }
    // An empty member leaves the current function in place, so a caller can replace just one of
    // them.
    if (lookup.listen_cable_ready) current.listen_cable_ready = std::move(lookup.listen_cable_ready);
    if (lookup.open_speak_cable_output) current.open_speak_cable_output = std::move(lookup.open_speak_cable_output);
    if (lookup.resolve_listen_cable) current.resolve_listen_cable = std::move(lookup.resolve_listen_cable);
}

}  // namespace

CableLookup registered_cables() {
    CableLookup out;
    out.is_cable_endpoint = [](const audio::AudioDevice& d) { return cables::is_cable_endpoint(d.id); };
    // Each look at the tree is a connection to the sound server: one per listing, not per device.
    out.cable_endpoints = [](const std::vector<audio::AudioDevice>& devices) {
        std::vector<bool> cable;
        cable.reserve(devices.size());
        auto tree = platform::open_device_tree();
        // When the tree cannot be opened, each device gets the single test by id, so the answer
        // still has one element per device.
        for (const auto& d : devices) cable.push_back(tree ? cables::is_cable_endpoint(*tree, d.id) : cables::is_cable_endpoint(d.id));
        return cable;
    };
    out.listen_cable_ready = [] { return cables::listen_cable_ready(); };
    out.open_speak_cable_output = cables::speak_cable_opener();
    out.resolve_listen_cable = []() -> Result<ListenCableEndpoints, Error> {
        auto routes = cables::current_routes();
        if (!routes) return Err(std::move(routes).error());
        // Without a configured capture id the lists are not even taken.
        if (routes->listen_capture_id.empty()) return Err(ErrorCode::Devices, std::string(kHifiNotReady));
        // Taken unfiltered, because filter_devices would remove the very cable endpoints being
        // looked for.
        auto capture = list_endpoints(true);
        if (!capture) return Err(std::move(capture).error());
        auto render = list_endpoints(false);
        if (!render) return Err(std::move(render).error());
        auto pair = cables::resolve_listen_cable(*routes, *capture, *render);
        if (!pair) return Err(std::move(pair).error());
        return ListenCableEndpoints{std::move(pair->render), std::move(pair->capture)};
    };
    return out;
}

void install_cable_lookup(CableLookup lookup) {
    install_lookup(std::move(lookup));
    // Told after install_lookup has released the mutex, so a woken follower can call cable_lookup
    // at once and finds the new functions.
    cables::route_news().tell();
}

CableLookup cable_lookup() {
    std::lock_guard lock(lookup_mutex());
    return installed();
}

audio::DeviceNews follower_news() { return audio::with_board(audio::sound_server_news(), cables::route_news()); }

}  // namespace vokari::devices
