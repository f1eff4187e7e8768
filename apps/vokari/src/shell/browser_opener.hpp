#pragma once
// Opening a web page without holding up the window.
#include <functional>
#include <string>

#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

inline constexpr const char* kBrowserFailed = "无法打开系统浏览器";

// Opens the address in the user's browser on a worker thread; the opener is waited for there, so
// the window never stalls. A failure reaches `on_failure` on the UI thread with kBrowserFailed.
void open_in_browser(ui::MainWindowWeak window, std::string url,
                     std::function<void(const ui::MainWindow&, const std::string&)> on_failure);

}  // namespace vokari::wiring
