/*
 * Sizes and texts for the settings window: panel and row measurements, conversion of the slider
 * value to a volume, and the volume and version labels. All are pure functions of their arguments.
 */
#include "vokari/ui/settings_logic.hpp"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vokari::ui::settings_logic {

// Keeps 80 units free until the cap takes over: a window 800 wide gives 720, and from 860 on the
// panel stays at 780.
double panel_width(double window_width) { return std::min(window_width - 80.0, 780.0); }

double panel_height(double window_height) { return std::min(window_height - 70.0, 580.0); }

double setting_row_height(double description_height, bool has_description, double control_height) {
    if (!has_description) return control_height + 25.0;
    // The taller of text block and control decides. A description of 34 beside a control of 32
    // gives max(57, 32) + 25 = 82.
    return std::max(21.0 + 2.0 + description_height, control_height) + 25.0;
}

double info_row_height(double description_height, bool has_description, bool divider) {
    // Without a description the row is 45, which is the same 21 + 24 without the 2 gap. A
    // description of 16 gives 39 + 24 = 63, or 64 with the divider.
    const double body = has_description ? std::max(description_height + 2.0 + 21.0, 0.0) + 24.0 : 45.0;
    return body + (divider ? 1.0 : 0.0);
}

int volume_from_slider(double value) {
    // NaN fails every comparison, so it would slip past the limits below and reach the cast.
    if (std::isnan(value)) return 0;
    // std::round rounds halves away from zero.
    const double r = std::round(value);
    // Converting a double outside the int range is undefined behaviour, so the limits, and
    // infinities with them, are handled before the cast.
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

QString volume_label(double volume, bool english) {
    // The tolerance lets a value that is zero but for rounding error read as muted.
    if (std::abs(volume) < 0.000001) return english ? QStringLiteral("Muted") : QStringLiteral("静音");
    // Uses the fewest digits that still identify the value, so 37.5 reads "37.5%" without trailing
    // zeros.
    return QString::number(volume, 'g', QLocale::FloatingPointShortest) + QLatin1Char('%');
}

QString version_line(bool english, const QString& version, const QString& settings_path) {
    return (english ? QStringLiteral("Version ") : QStringLiteral("版本 ")) + version +
           (english ? QStringLiteral(" · Settings file ") : QStringLiteral(" · 设置文件 ")) + settings_path;
}

}  // namespace vokari::ui::settings_logic
