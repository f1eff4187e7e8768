/*
 * Turns the voice options derived from the settings into the Qt lists and selections that the
 * window's two pickers show. The lists are made afresh on each call, so callers refresh after a
 * change of voices, choice or language.
 */
#include "voices/window/voice_picker.hpp"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "settings/voice_options.hpp"
#include "vokari/ui/navigation_controller.hpp"

namespace vokari::wiring {
namespace {

QStringList to_list(const std::vector<std::string>& texts) {
    QStringList out;
    // Qt sizes are signed, hence the cast.
    out.reserve(static_cast<qsizetype>(texts.size()));
    for (const auto& t : texts) out.push_back(QString::fromStdString(t));
    return out;
}

}  // namespace

ui::VoiceListsShown voice_lists(const ui::MainWindow& w, const Settings& s) {
    const auto o = voice_settings::voice_options(s, w.navigation().english_ui());
    // Labels and ids keep their order and count in the copy, so the selected indexes still fit
    // them.
    return ui::VoiceListsShown{
        .qwen_labels = to_list(o.qwen_labels),
        .qwen_ids = to_list(o.qwen_ids),
        .qwen_index = o.qwen_selected,
        .qwen_realtime_clone = o.qwen_realtime_selected,
        .doubao_labels = to_list(o.doubao_labels),
        .doubao_ids = to_list(o.doubao_ids),
        .doubao_index = o.doubao_selected,
        .doubao_realtime_clone = o.doubao_realtime_selected,
    };
}

void refresh_voice_picker(const ui::MainWindow& w, const Settings& s) {
    w.voices_controller().show_voice_lists(voice_lists(w, s));
}

}  // namespace vokari::wiring
