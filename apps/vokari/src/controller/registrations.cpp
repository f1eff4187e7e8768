#include "controller/registrations.hpp"

#include <QString>

#include "controller/settings_controls.hpp"

namespace vokari::controller {

void register_handlers(const ui::MainWindow& window, const AppHandles& handles) {
    // Meeting start and stop. The session, device and history handler groups register here
    // when they replace these, one call each.
    wire_session_control(window, handles.session);

    // A new Qwen voice applies from the next start: both directions are stopped now.
    window.on_voice_changed([weak = window.as_weak(), handles](int row) {
        auto w = weak.upgrade();
        if (!w || row < 0) return;
        bool changed = false;
        {
            auto s = handles.settings->lock();
            changed = change_voice(*w, *s, static_cast<std::size_t>(row), handles.save);
        }
        if (!changed || !handles.commands) return;
        handles.commands->stop(engine::kSpeak);
        handles.commands->stop(engine::kListen);
        w->set_session_status_text(QStringLiteral("音色已更改，请重新开始翻译"));
    });
}

}  // namespace vokari::controller
