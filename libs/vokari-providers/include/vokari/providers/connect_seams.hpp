#pragma once
// What tests may change about a connection attempt. It travels with the session's configuration,
// as the set-up timings do; builds without the test seams compile none of it.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vokari/providers/proxy_settings.hpp"

namespace vokari::providers {

struct ConnectSeams {
#ifdef VOKARI_TEST_SEAMS
    // PEM certificates trusted next to the system store.
    std::vector<std::string> extra_roots_pem;
    // The bounds of one attempt and of its proxy tunnel.
    std::chrono::steady_clock::duration attempt_bound = std::chrono::seconds(60);
    std::chrono::steady_clock::duration tunnel_bound = std::chrono::seconds(60);
    // Stands in for the user's Internet settings when set.
    std::function<std::optional<RegistryProxySettings>()> registry_source;
#endif
};

}  // namespace vokari::providers
