#pragma once
// The computations of the window's list functions that move highlights and scroll lists, and the
// window's fit into its screen: plain numbers in, plain numbers out.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVariantList>

namespace vokari::ui {

// ((n + delta + row) mod n) in floating point, a negative remainder raised by n, as an int
// (clamped to the int range; not a number gives 0). n must be at least 1.
int wrap_row(double n, double delta, double row);

// The service picker's highlight after one step over 0, 1, 2, 5, 3, skipping services whose row
// of `selectable` is false or missing; 5 is never skipped.
int next_service_highlight(double current, bool forward, const QVariantList& selectable);

// The scroll offset (0 or negative) that brings a row [top, top + row_height) into a viewport of
// `viewport` pixels scrolled to `offset`; the offset unchanged when the row is already in view.
double scroll_to_show(double top, double row_height, double viewport, double offset);

// Increments a counter of the window as the window counts: in floating point, stored as a 32-bit
// int, saturating at the int range.
int saturating_increment(int value, double by = 1.0);

// Where a window that asks for `wanted` goes on a screen whose free area is `area`, with `frame`
// round it (a window manager's title bar and borders): the window no larger than the area leaves
// once the frame is taken, and the framed window centred in the area, never above or left of it.
struct WindowFit {
    QSize size;
    QPoint frame_position;
};
WindowFit fit_window(const QRect& area, const QMargins& frame, const QSize& wanted);

}  // namespace vokari::ui
