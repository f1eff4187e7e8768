/*
 * Reads the current user's proxy settings from the registry. The server and override texts are
 * looked up only when the proxy is switched on, and a missing or non-text value leaves its field
 * empty without failing the whole read.
 */
#include "vokari/platform/internet_settings.hpp"

#include <windows.h>

#include <string>

#include "wide.hpp"

namespace vokari::platform {

namespace {

std::optional<std::string> read_string(HKEY key, const wchar_t* name) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
    // The size is in bytes and stored text may lack its terminator, so one zero unit is added.
    // "ab" stored with its terminator is 6 bytes, giving 4 units that are trimmed to 2 below.
    std::wstring wide(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(wide.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    wide.resize(wcsnlen(wide.c_str(), wide.size()));
    return detail::to_utf8(wide);
}

}  // namespace

std::optional<InternetProxySettings> read_internet_proxy_settings() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    InternetProxySettings s;
    DWORD enable = 0, size = sizeof(enable), type = 0;
    // A missing value or one of another type leaves proxy_enable at its default.
    if (RegQueryValueExW(key, L"ProxyEnable", nullptr, &type, reinterpret_cast<BYTE*>(&enable), &size) == ERROR_SUCCESS &&
        type == REG_DWORD)
        s.proxy_enable = enable;
    if (s.proxy_enable != 0) {
        s.proxy_server = read_string(key, L"ProxyServer");
        s.proxy_override = read_string(key, L"ProxyOverride");
    }
    RegCloseKey(key);
    return s;
}

}  // namespace vokari::platform
