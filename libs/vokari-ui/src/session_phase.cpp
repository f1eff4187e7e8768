/*
 * Picks the text for a session phase and hands phases and notices to the window's session
 * controller; nothing is stored here.
 */
#include "vokari/ui/session_phase.hpp"

#include "vokari/ui/main_window.hpp"
#include "vokari/ui/session_controller.hpp"

namespace vokari::ui {

QString session_phase_text(SessionPhase phase, bool english) {
    switch (phase) {
    case SessionPhase::Idle: return QStringLiteral("空闲");
    case SessionPhase::PreparingAudio: return english ? QStringLiteral("Preparing audio…") : QStringLiteral("正在准备音频…");
    case SessionPhase::Connecting: return QStringLiteral("正在连接");
    case SessionPhase::Live: return QStringLiteral("会话已开始");
    case SessionPhase::Stopped: return QStringLiteral("已停止");
    case SessionPhase::Failed: return QStringLiteral("连接失败");
    }
    // Reached only by a value outside the listed phases, for instance one cast from an integer; it
    // reads as idle.
    return QStringLiteral("空闲");
}

void show_session_phase(const MainWindow& window, SessionPhase phase) {
    window.session_controller().show_session_phase(phase);
}

void show_session_notice(const MainWindow& window, const QString& text) {
    window.session_controller().show_notice(text);
}

// A phase added later counts as showing no result until it is named here.
bool session_shows_result(SessionPhase phase) { return phase == SessionPhase::Stopped || phase == SessionPhase::Failed; }

}  // namespace vokari::ui
