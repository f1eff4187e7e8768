#include "vokari/providers/proxy_settings.hpp"

namespace vokari::providers {

// Linux has no per-user Internet settings: the environment variables are the whole story.
std::optional<RegistryProxySettings> read_registry_proxy_settings() { return std::nullopt; }

}  // namespace vokari::providers
