/*
 * Launches the browser from a worker, which ends silently on success and posts a closure to the UI
 * thread on failure.
 */
#include "shell/browser_opener.hpp"

#include "shell/ui_worker.hpp"
#include "vokari/platform/browser.hpp"

namespace vokari::wiring {

void open_in_browser(ui::MainWindowWeak window, std::string url,
                     std::function<void(const ui::MainWindow&, const std::string&)> on_failure) {
    start_plain_worker([window = std::move(window), url = std::move(url), on_failure = std::move(on_failure)] {
        if (platform::open_in_browser(url)) return;
        (void)ui::post_to_ui([window, on_failure] {
            // Upgraded only here, on the UI thread: a window closed meanwhile drops the failure.
            if (auto w = window.upgrade(); w && on_failure) on_failure(*w, kBrowserFailed);
        });
    });
}

}  // namespace vokari::wiring
