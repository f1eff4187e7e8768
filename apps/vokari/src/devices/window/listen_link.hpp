#pragma once
// What the listen capture needs of the window and the meeting: posting to the UI thread, the
// session error and source readiness, and renewing the listen direction after its source changed.
#include <memory>
#include <string>

#include "session/window/session_control.hpp"
#include "devices/host_capture.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

// The session error line of a lost listen capture.
std::string capture_loss_line(devices::CaptureLoss loss);

class WindowListenLink final : public devices::ListenSessionLink {
public:
    WindowListenLink(ui::MainWindowWeak window, std::shared_ptr<SessionControl> control)
        : window_(std::move(window)), control_(std::move(control)) {}

    void renew_listen_if_current(const audio::GenerationCell& selection, std::uint64_t capture_generation) override;
    void post_to_ui(std::function<void()> effect) override;
    void show_capture_loss(devices::CaptureLoss loss) override;
    void listen_source_lost() override;

private:
    ui::MainWindowWeak window_;
    std::shared_ptr<SessionControl> control_;
};

}  // namespace vokari::wiring
