#include "devices/cable_lookup.hpp"

#include <mutex>

#include "devices/texts.hpp"

namespace vokari::devices {

namespace {

std::mutex& lookup_mutex() {
    static std::mutex m;
    return m;
}

CableLookup& installed() {
    static CableLookup lookup = no_cables();
    return lookup;
}

}  // namespace

CableLookup no_cables() {
    CableLookup out;
    out.is_cable_endpoint = [](const audio::AudioDevice&) { return false; };
    out.listen_cable_ready = [] { return false; };
    out.open_speak_cable_output = [](const std::shared_ptr<audio::PlaybackQueue>&) -> Result<audio::OpenedOutput, Error> {
        return Err(kDevicesError, "Windows Speak cable is not configured");
    };
    out.resolve_listen_cable = []() -> Result<ListenCableEndpoints, Error> {
        return Err(kDevicesError, std::string(kHifiNotReady));
    };
    return out;
}

void install_cable_lookup(CableLookup lookup) {
    std::lock_guard lock(lookup_mutex());
    CableLookup& current = installed();
    if (lookup.is_cable_endpoint) current.is_cable_endpoint = std::move(lookup.is_cable_endpoint);
    if (lookup.listen_cable_ready) current.listen_cable_ready = std::move(lookup.listen_cable_ready);
    if (lookup.open_speak_cable_output) current.open_speak_cable_output = std::move(lookup.open_speak_cable_output);
    if (lookup.resolve_listen_cable) current.resolve_listen_cable = std::move(lookup.resolve_listen_cable);
}

CableLookup cable_lookup() {
    std::lock_guard lock(lookup_mutex());
    return installed();
}

}  // namespace vokari::devices
