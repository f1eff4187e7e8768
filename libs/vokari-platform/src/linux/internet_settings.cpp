#include "vokari/platform/internet_settings.hpp"

namespace vokari::platform {

// Linux has no per-user Internet settings: the environment variables are the whole story.
std::optional<InternetProxySettings> read_internet_proxy_settings() { return std::nullopt; }

}  // namespace vokari::platform
