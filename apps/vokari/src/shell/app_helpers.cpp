/*
 * A worker makes the browser call and posts back only a failure; the switch test is a plain scan
 * of the arguments.
 */
#include "shell/app_helpers.hpp"

#include <string_view>

#include "shell/ui_worker.hpp"
#include "vokari/platform/browser.hpp"

namespace vokari::wiring {

void open_in_browser(ui::MainWindowWeak window, std::string url,
                     std::function<void(const ui::MainWindow&, const std::string&)> on_failure) {
    start_plain_worker([window = std::move(window), url = std::move(url), on_failure = std::move(on_failure)] {
        if (platform::open_in_browser(url)) return;
        (void)ui::post_to_ui([window, on_failure] {
            // Dropped when the window has gone by now or the caller passed no `on_failure`.
            if (auto w = window.upgrade(); w && on_failure) on_failure(*w, kBrowserFailed);
        });
    });
}

bool has_switch(int argc, const char* const* argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        // Compares whole arguments, so "--hifi-setup=1" does not match "--hifi-setup"; a null
        // entry is skipped before a view is built on it.
        if (argv[i] && std::string_view(argv[i]) == name) return true;
    }
    return false;
}

}  // namespace vokari::wiring
