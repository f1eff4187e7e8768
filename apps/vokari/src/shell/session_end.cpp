/*
 * Two separate steps for the end of a session, one on the inputs and one on the archive history.
 * Neither returns a failure: the first logs it, the second hands its text to the caller's
 * callback.
 */
#include "shell/session_end.hpp"

#include "vokari/core/log.hpp"
#include "vokari/ui/session_controller.hpp"

#include <QString>

namespace vokari::actions {

void release_audio_inputs(HandlerContext& ctx, const ui::MainWindowWeak& window) {
    ctx.speak_restart.pending = false;
    ctx.listen_restart.pending = false;
    if (ctx.audio_workers->microphone_attached()) {
        if (auto released = ctx.audio_workers->follow_microphone(std::nullopt); !released)
            log::err("VOKARI_MIC stop failed: " + released.error().message);
    }
    if (ctx.source_control) {
        if (auto r = ctx.source_control->request(ListenSource::off()); !r) {
            log::err("VOKARI_TAP stop failed: " + r.error().message);
        }
    }
    if (auto w = window.upgrade()) {
        w->session_controller().show_microphone_level(0.0);
    }
}

void close_meeting_archive(archive::ArchiveHistory& history, const std::function<void(const std::string&)>& on_error) {
    if (!history.open_session_id) return;
    // A venue's session stays open here. An open id that the history cannot find is not taken for
    // a venue and still goes on to the close.
    if (const auto* open = history.find(*history.open_session_id); open && open->mode == api::SessionMode::Venue) return;
    if (auto closed = history.close_open_session(); !closed) on_error(closed.error().message);
}

}  // namespace vokari::actions
