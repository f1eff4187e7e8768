#pragma once
// Conditions that last (a sign-in that cannot be saved, settings that cannot be saved, a settings
// file that was set aside), told on the session line while they hold. The line shows every
// condition that holds, the newest first, one per line; news takes the line over another text,
// and when the line is cleared the conditions still holding show again, so none is lost under
// another. UI thread only.
#include <QString>

#include <string_view>
#include <vector>

namespace vokari::ui {

class MainWindow;

// Whether a held text is news: said anew it takes the line over any text there. Otherwise it
// restates a condition (told before unless it is not held yet), and takes the line only when the
// line is empty, or when its text changed while the line shows a held condition.
enum class NoticeNews { Restated, News };

// Holds `text` (as the line takes it: Chinese, shown in the interface language) under `key`
// until `lift_notice`.
void hold_notice(const MainWindow& window, std::string_view key, const QString& text, NoticeNews news);

// Writes `text` on the line as the words of the condition `key` alone, whether it is held or not:
// lifting it then takes the line back as from a held one.
void show_notice_alone(const MainWindow& window, std::string_view key, const QString& text);

// Ends the condition: a line that shows it shows the newest one left, or nothing.
void lift_notice(const MainWindow& window, std::string_view key);

// Stops bringing the condition back, leaving the line as it is.
void retire_notice(const MainWindow& window, std::string_view key);

// The held texts, newest first (for tests).
std::vector<QString> held_notices(const MainWindow& window);

// Forgets every held condition, leaving the line as it is (for tests sharing one window).
void forget_notices(const MainWindow& window);

}  // namespace vokari::ui
