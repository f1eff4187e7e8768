#include "devices/window/listen_link.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/session_controller.hpp"

#include <QString>

namespace vokari::wiring {

void WindowListenLink::renew_listen_if_current(const audio::GenerationCell& selection,
                                               std::uint64_t capture_generation) {
    // The meeting's state lives on the UI thread: decide there whether a listen start is due.
    post_to_ui([selection, capture_generation, weak = window_, control = control_] {
        auto w = weak.upgrade();
        if (!w || !w->session_controller().is_running() || !control->listen_route) return;
        const engine::ProviderKind provider = control->settings->lock()->provider;
        const engine::StartRequest request{control->language_direction->get(), engine::kListen, provider};
        if (selection->load() != capture_generation) return;
        // The start takes the next generation itself, only if no other command came in between.
        const std::uint64_t seen = control->commands->counters()[1]->load();
        (void)control->commands->start(request, seen);
    });
}

void WindowListenLink::post_to_ui(std::function<void()> effect) { ui::post_to_ui(std::move(effect)); }

std::string capture_loss_line(devices::CaptureLoss loss) {
    using devices::CaptureLoss;
    switch (loss) {
        case CaptureLoss::NoPermission: return "Zoom 进程音频无权限，已停止我听；请改选 VokariMeetingBus 会议扬声器";
        case CaptureLoss::Failed: return "对方音频采集失败；请重新选择来源或检查录制权限";
        case CaptureLoss::Ended: return "对方音频采集已中断；请重新选择来源";
    }
    return {};
}

void WindowListenLink::show_capture_loss(devices::CaptureLoss loss) {
    if (auto w = window_.upgrade()) w->session_controller().show_failure(QString::fromStdString(capture_loss_line(loss)));
}

void WindowListenLink::listen_source_lost() {
    if (auto w = window_.upgrade()) w->devices_controller().show_listen_source_lost();
}

}  // namespace vokari::wiring
