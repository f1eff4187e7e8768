/*
 * Pure geometry and number helpers for the pickers, which take what they need as arguments and
 * keep no state. For a device panel the results chain: device_panel_room() gives the space,
 * device_panel_height() fits the rows into it, and device_panel_y() places that height above or
 * below the anchor.
 */
#include "vokari/ui/picker_math.hpp"

#include <QVariantList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vokari::ui::picker_math {

namespace {
// Lengths of the window are single precision: sums formed in double are rounded to float.
double as_float(double v) { return static_cast<double>(static_cast<float>(v)); }
}  // namespace

double number_at(const QVariant& list, int index) {
    const QVariantList rows = list.toList();
    if (index < 0 || index >= rows.size()) return 0.0;
    bool ok = false;
    const double v = rows.at(index).toDouble(&ok);
    return ok && !std::isnan(v) ? v : 0.0;
}

int truncate_to_int(double value) {
    if (std::isnan(value)) return 0;
    // Casting a double outside int's range is undefined, so both ends are caught first: 3e9 gives
    // 2147483647, while -2.7 just drops its fraction and gives -2.
    if (value >= 2147483647.0) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(value));
}


// With list_y 120 in a window 300 high, 5 rows want 214 but get the 168 that is left; 20 rows in a
// tall window stop at 420.
double slot_list_height(int rows, double window_height, double list_y) {
    const double by_rows = std::max(rows, 0) * 40.0 + 14.0;
    const double room = window_height - list_y - 12.0;
    double h = std::isnan(room) ? by_rows : std::min(by_rows, room);
    h = std::min(h, 420.0);
    // A window shorter than the list's top leaves no room at all, never less.
    return std::max(h, 0.0);
}

double slot_list_x(double window_width, double center_x, double chip_width) {
    const double right_limit = as_float(window_width - 260.0 - 8.0);
    const double chip_left = as_float(center_x - chip_width * 0.5);
    const double m = std::isnan(chip_left) ? right_limit : std::min(right_limit, chip_left);
    // The left bound is applied last and wins in a narrow window: at width 400 the right limit is
    // 132, yet the list stays at 260.
    return std::isnan(m) ? 260.0 : std::max(260.0, m);
}

QRectF slot_hotspot(double window_width, double center_x, double center_y, double chip_width) {
    // A chip 100 wide centred at 260 would start at 210; it is cut at 252 and keeps 58 of its
    // width.
    const double x = std::max(as_float(center_x - chip_width * 0.5), 252.0);
    const double right = std::min(window_width, as_float(center_x + chip_width * 0.5));
    return {x, center_y - 18.0, std::max(right - x, 0.0), 36.0};
}

bool on_header_chip(double x, double y, double left, double width) {
    // The right edge is excluded, so chips that touch never both claim a point.
    return y >= 8.0 && y <= 44.0 && x >= left && x < left + width;
}

bool grows_upward(DeviceRole role) {
    switch (role) {
        case DeviceRole::LiveMicrophoneRole:
        case DeviceRole::LiveSpeakerRole:
        case DeviceRole::ListenSourceRole:
        case DeviceRole::SpeakerRouteRole: return true;
        default: return false;
    }
}

double device_panel_x(double anchor_x, double window_width) {
    return std::max(std::min(anchor_x, window_width - 344.0), 262.0);
}

double device_panel_room(DeviceRole role, double anchor_y, double window_height) {
    return grows_upward(role) ? anchor_y - 54.0 : window_height - anchor_y - 10.0;
}

double device_panel_height(double note_height, int rows, double room) {
    const double wanted = note_height + 10.0 + 40.0 * std::max(rows, 0) + 44.0 + 14.0;
    return std::min({wanted, room, 580.0});
}

double device_panel_y(DeviceRole role, double anchor_y, double panel_height) {
    // Growing upward, the panel's bottom edge stays on the anchor.
    return grows_upward(role) ? anchor_y - panel_height : anchor_y;
}

double output_panel_height(double window_height) { return std::min(window_height - 80.0, 430.0); }

}  // namespace vokari::ui::picker_math
