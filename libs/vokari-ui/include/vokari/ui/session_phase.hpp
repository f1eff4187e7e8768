#pragma once
// Where the meeting translation stands, and the status line that goes with it.
//
// The window decides from the phase, never from the status text: the text is what the phase shows
// (stored in Chinese; the screens translate it), or a notice that the application puts in its place.
#include "vokari/ui/window_types.hpp"

#include <QString>

namespace vokari::ui {

class MainWindow;

// The status line of a phase: "空闲", "正在准备音频…" (or "Preparing audio…" in an English window),
// "正在连接", "会话已开始", "已停止", "连接失败".
QString session_phase_text(SessionPhase phase, bool english);

// Moves the session to `phase` and shows its status line.
void show_session_phase(const MainWindow& window, SessionPhase phase);

// Shows a notice in the status line ("配置已更改", "正在切换译声播放设备", ...). The notice hides a
// connecting, stopped or failed state, so the session leaves it for idle; a live session or an
// audio preparation stays as it is.
void show_session_notice(const MainWindow& window, const QString& text);

// The session shows a stopped or failed result that a device notice must not cover.
bool session_shows_result(SessionPhase phase);

}  // namespace vokari::ui
