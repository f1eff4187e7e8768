/*
 * Gathers the session control's shared handles and the start-up routes into the one context that
 * the window's handlers work from.
 */
#include "startup/startup_context.hpp"

#include "setup/cable_actions.hpp"
#include "history/history_handlers.hpp"
#include "devices/window/handler_workers.hpp"

namespace vokari::actions {

std::shared_ptr<HandlerContext> context_from(const wiring::SessionControl& control, const StartupRoutes& routes) {
    auto ctx = std::make_shared<HandlerContext>();
    ctx->commands = control.commands;
    ctx->settings = control.settings;
    ctx->language_direction = control.language_direction;
    ctx->history = routes.history;
    ctx->history_lists = [](const ui::MainWindow& w, const archive::ArchiveHistory& h) { refresh_archive_list(w, h); };
    ctx->provider_keys->set(routes.provider_keys);
    {
        // The inner block releases the settings lock as soon as the provider is copied.
        auto s = control.settings->lock();
        ctx->selected_provider->set(s->provider);
    }
    ctx->audio_workers = wiring::program_audio_workers({});
    if (routes.audio) ctx->audio = routes.audio;
    // The fallback writer captures the settings file handle, not `ctx`; capturing `ctx` would make
    // the context and its writer keep each other alive.
    ctx->settings_writer = routes.settings_writer ? routes.settings_writer
                                                  : std::make_shared<settings::SettingsWriter>(
                                                        [file = ctx->settings_file](const Settings& s) { return file->save(s); });
    // Created last, when the context passed to it already has its workers and writer.
    ctx->cable_redetection = std::make_shared<SystemCableRedetection>(*ctx);
    return ctx;
}

}  // namespace vokari::actions
