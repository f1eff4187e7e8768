/*
 * Copies platform flags and startup texts into the main window's properties; both functions only
 * write, so they can be called again whenever the values change.
 */
#include "controller/window_texts.hpp"

#include <QString>

namespace vokari::controller {

void apply_platform(const ui::MainWindow& window, platform::Desktop desktop) {
    // The first flag covers both desktops: Linux yields true and true, Windows true and false, and
    // another desktop false and false.
    window.set_windows_platform(desktop == platform::Desktop::Windows || desktop == platform::Desktop::Linux);
    window.set_linux_platform(desktop == platform::Desktop::Linux);
}

void apply_ui_texts(const ui::MainWindow& window, const startup::UiTexts& texts) {
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    // Slots are positional: 0 to 3 mean Doubao, Gemini, OpenAI and Qwen, as in the names below.
    window.set_service_selectable({texts.selectable[0], texts.selectable[1], texts.selectable[2], texts.selectable[3]});
    window.set_service_name_doubao(q(texts.providers[0]));
    window.set_service_name_gemini(q(texts.providers[1]));
    window.set_service_name_openai(q(texts.providers[2]));
    window.set_service_name_qwen(q(texts.providers[3]));
    window.set_meeting_routing_hint(q(texts.meeting_routing_hint));
    window.set_meeting_speaker_hint(q(texts.meeting_speaker_hint));
    window.set_process_capture_notice(q(texts.process_capture_notice));
    window.set_system_capture_notice(q(texts.system_capture_notice));
}

}  // namespace vokari::controller
