#pragma once
// The proxy values of the current user's Internet settings (ProxyEnable, ProxyServer,
// ProxyOverride under HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings).
#include <cstdint>
#include <optional>
#include <string>

namespace vokari::platform {

struct InternetProxySettings {
    std::uint32_t proxy_enable = 0;
    std::optional<std::string> proxy_server;
    std::optional<std::string> proxy_override;
};

// Nothing when the settings cannot be read, and always on Linux, which keeps no such settings.
std::optional<InternetProxySettings> read_internet_proxy_settings();

}  // namespace vokari::platform
