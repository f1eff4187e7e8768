#pragma once
// Small helpers the handlers share: opening a web page without holding up the window, and the
// command line's device-list mode.
#include <functional>
#include <string>
#include <string_view>

#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

inline constexpr const char* kBrowserFailed = "无法打开系统浏览器";

// Opens the address in the user's browser on a worker thread; the opener is waited for there, so
// the window never stalls. A failure reaches `on_failure` on the UI thread with kBrowserFailed.
void open_in_browser(ui::MainWindowWeak window, std::string url,
                     std::function<void(const ui::MainWindow&, const std::string&)> on_failure);

// Some argument after the program's name is exactly `name`.
bool has_switch(int argc, const char* const* argv, std::string_view name);
// "--list-audio-devices": list the capture endpoints and end.
inline bool wants_device_list(int argc, const char* const* argv) {
    return has_switch(argc, argv, "--list-audio-devices");
}
// "--hifi-setup": open the Hi-Fi Cable guide once the window is up.
inline bool wants_hifi_setup(int argc, const char* const* argv) { return has_switch(argc, argv, "--hifi-setup"); }

}  // namespace vokari::wiring
