// The program's entry and its composition root: build the services, bind the window once, run,
// shut down.
// First: it quiets GCC's false alarms about Asio's coroutine frames before Asio is seen.
#include "vokari/engine/engine_loop.hpp"
#include "vokari/engine/session_builder.hpp"

#include <QQuickWindow>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "devices/sdk_device_owner.hpp"
#include "startup/command_line.hpp"
#include "startup/engine_runtime.hpp"
#include "startup/journey_agent.hpp"
#include "startup/allocator.hpp"
#include "rtc_meeting/rtc_installation.hpp"
#include "vokari/rtc_desktop/bridge_api.hpp"
#include "startup/services.hpp"
#include "startup/shutdown.hpp"
#include "startup/startup_lines.hpp"
#include "startup/window_binding.hpp"
#include "vokari/core/log.hpp"
#include "vokari/platform/graphics.hpp"
#include "vokari/platform/termination.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/state_watch.hpp"
#include "vokari/ui/wizard_controller.hpp"

namespace {

using namespace vokari;

[[noreturn]] void fatal(const std::string& what) {
    log::err(what);
    std::abort();
}

// The scene graph's back end, for the start-up benchmark.
const char* renderer_name(QSGRendererInterface::GraphicsApi api) {
    switch (api) {
        case QSGRendererInterface::Software: return "software";
        case QSGRendererInterface::OpenGL: return "opengl";
        case QSGRendererInterface::Direct3D11: return "direct3d11";
        case QSGRendererInterface::Vulkan: return "vulkan";
        default: return "other";
    }
}

}  // namespace

int main(int argc, char** argv) {
    startup::tune_allocator();
    startup::StartupSteps steps;
    std::signal(SIGPIPE, SIG_IGN);

    providers::runtime::ensure_tls_provider();
    auto rtc = startup::load_rtc_installation([](const rtc_desktop::RtcOwner& owner) -> std::function<Status()> {
        auto device_owner = devices::sdk_device_owner_of_process(owner);
        return [device_owner] { return devices::audio_backend::init_rtc_audio(device_owner); };
    });
    if (!rtc) {
        log::err("VOKARI_RTC_STARTUP " + rtc_desktop::reply_text(rtc.error()));
        return 1;
    }
    steps.mark("rtc");
    if (wiring::wants_device_list(argc, argv)) {
        startup::list_audio_devices();
        return 0;
    }

    // The services that run before the window: settings, keys, devices, queues, the session.
    const auto services = startup::build_services(*rtc);
    steps.mark("services");

    // The window, bound once.
    if (!platform::gpu_present()) ui::MainWindow::draw_without_gpu();
    auto created = ui::MainWindow::create([&services](const ui::MainWindow& w) { startup::show_first_states(w, *services); });
    if (!created) fatal("window: " + created.error().message);
    const ui::MainWindow window = std::move(created).value();
    steps.mark("window");
    services->audio_preflight = wiring::journey_audio_preflight();
    const auto bound = startup::bind_window(window, *services);
    steps.mark("bind");

    auto runtime = wiring::EngineRuntime::start(*services->session, startup::meeting_transport_flag() ? 2 : 1);
    if (!runtime) fatal(runtime.error().message);
    steps.mark("engine");

    // A termination request from the session (log-out, system shutdown) closes the window as the
    // user would.
    platform::on_termination_request([weak = window.as_weak()] {
        ui::post_to_ui([weak] {
            if (auto w = weak.upgrade()) w->window()->close();
        });
    });

    // The first frame on screen, for the start-up benchmark: the wall clock, which the one who
    // started the program can compare with its own. On standard error: the engine line stays the
    // last of standard output.
    QMetaObject::Connection first_frame;
    // With it, the renderer and how long each step took up to that frame.
    first_frame = QObject::connect(window.window(), &QQuickWindow::frameSwapped, [&first_frame, &steps, &window] {
        QObject::disconnect(first_frame);
        log::err(std::string("VOKARI_RENDERER ") + renderer_name(window.window()->rendererInterface()->graphicsApi()));
        steps.mark("first_frame");
        const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        log::err("VOKARI_WINDOW_PAINTED unix_ms=" +
                 std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count()));
        log::err(steps.line());
    });

    // Run.
    ui::show_session_phase(window, ui::SessionPhase::Idle);
    if (wiring::wants_hifi_setup(argc, argv)) window.wizard_controller().open_hifi_guide(ui::HifiGuideEntry::StartupEntry);
    log::out("VOKARI_WINDOW title=Vokari");
    log::out("VOKARI_ENGINE loop=running");
    std::fflush(stdout);
    std::cout.flush();
    window.account_controller().load_sign_in_options();
    wiring::start_journey_agent(window);
    // The status and error lines on standard error as they are set, in the interface language as
    // the window shows them: a start's stages pass too fast to read on screen.
    const auto shown = [&window](const QString& text) {
        return runtime_text::translate_runtime_text(text.toStdString(), window.navigation().english_ui());
    };
    QObject::connect(&window.session_controller(), &ui::SessionController::status_text_changed,
                     &window.session_controller(), [&window, shown] {
                         log::err("VOKARI_STATUS text=" + shown(window.session_controller().status_text()));
                     });
    const ui::StateWatch error_lines(window, {ui::WatchedState::session_error_text}, ui::StateWatch::Delivery::AtOnce, [&window, shown] {
        // The line may hold several conditions, one per line: each is a line of the log too.
        const QString lines = window.session_controller().error_text();
        for (const QString& text : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            log::err("VOKARI_STATUS error=" + shown(text));
    });
    steps.mark("ready");

    if (auto ran = window.run(); !ran) fatal("window: " + ran.error().message);

    // Shut down. What may still run ends with the process.
    if (!startup::shut_down(window, *bound, **runtime)) std::_Exit(0);
    return 0;
}
