/*
 * Does the arithmetic for row wrapping, highlight stepping, scrolling and window placement in
 * functions without state; computed doubles that must become int go through one clamping
 * conversion.
 */
#include "vokari/ui/window_math.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vokari::ui {

namespace {

bool same(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

// The checks come before the cast because converting NaN or an out-of-range double to int is
// undefined.
int to_int(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(v);
}

// Forward order is 0, 1, 2, 5, 3 and back to 0; the last line serves 5.
int step(double current, bool forward) {
    if (same(current, 0)) return forward ? 1 : 3;
    if (same(current, 1)) return forward ? 2 : 0;
    if (same(current, 2)) return forward ? 5 : 1;
    if (same(current, 3)) return forward ? 0 : 5;
    return forward ? 3 : 2;
}

}  // namespace

// With n = 5, row 0 and delta -1 give 4. With n = 0, fmod returns NaN, which becomes 0.
int wrap_row(double n, double delta, double row) {
    double r = std::fmod(n + delta + row, n);
    if (r < 0) r += n;
    return to_int(r);
}

// 5 is accepted without consulting selectable, so the search ends there at the latest: from 1
// forward with entry 2 false, it returns 5.
int next_service_highlight(double current, bool forward, const QVariantList& selectable) {
    int value = step(current, forward);
    for (int i = 0; i < 4; ++i) {
        if (value == 5) break;
        if (value < selectable.size() && selectable[value].toBool()) break;
        value = step(value, forward);
    }
    return value;
}

// Scrolling down makes offset negative: top 200, height 40, viewport 100 and offset 0 give -140.
double scroll_to_show(double top, double row_height, double viewport, double offset) {
    if (-offset > top) return -top;
    if (top + row_height > viewport - offset) return std::min(viewport - top - row_height, 0.0);
    return offset;
}

int saturating_increment(int value, double by) {
    return to_int(double(value) + by);
}

// The size excludes the frame, while the position is that of the framed window: area 1000x800 at
// 0,0, top margin 30 and wanted 1200x600 give 1000x600 at 0,85.
WindowFit fit_window(const QRect& area, const QMargins& frame, const QSize& wanted) {
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    const QSize size = wanted.boundedTo(room.expandedTo(QSize(1, 1)));
    const QSize outer = size.grownBy(frame);
    return {size, QPoint(area.x() + std::max((area.width() - outer.width()) / 2, 0),
                         area.y() + std::max((area.height() - outer.height()) / 2, 0))};
}

}  // namespace vokari::ui
