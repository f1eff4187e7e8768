#pragma once
// The placement rules of the language and device pickers: plain numbers in, plain numbers out.
// Lists come as QML lists; a row a list does not have counts as 0.
#include <QObject>
#include <QRectF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "vokari/ui/window_math.hpp"
#include "vokari/ui/window_types.hpp"

namespace vokari::ui::picker_math {

// Row `index` of a list of numbers; 0 for a missing row or a value that is not a number.
double number_at(const QVariant& list, int index);

// A number as an int, truncated toward zero; not a number gives 0, the int range clamps.
int truncate_to_int(double value);

// Height of the slot language list: rows of 40 px and 14 px of frame, at most the room under its
// top (12 px kept free) and 420 px; never below 0.
double slot_list_height(int rows, double window_height, double list_y);
// Left edge of the slot language list: its chip's left edge, kept 8 px inside the window's right
// edge and never left of 260.
double slot_list_x(double window_width, double center_x, double chip_width);
// The touch area over slot chip (center_x, center_y, chip_width) while the slot list is open.
QRectF slot_hotspot(double window_width, double center_x, double center_y, double chip_width);

// A click at (x, y) lands on a header language chip starting at `left`, `width` wide: the band
// y 8 to 44 with both ends, the left edge in and the right edge out.
bool on_header_chip(double x, double y, double left, double width);

// The capture-source picker's panel: x, the room it may take, its height and its y. The live
// controls' chips and the setup rows grow it upward from the anchor.
bool grows_upward(DeviceRole role);
double device_panel_x(double anchor_x, double window_width);
double device_panel_room(DeviceRole role, double anchor_y, double window_height);
double device_panel_height(double note_height, int rows, double room);
double device_panel_y(DeviceRole role, double anchor_y, double panel_height);

// The output-device picker's centred panel.
double output_panel_height(double window_height);

}  // namespace vokari::ui::picker_math

namespace vokari::ui {

class PickerMath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PickerMath(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE int truncate_to_int(double value) const { return picker_math::truncate_to_int(value); }
    Q_INVOKABLE double scroll_to_show(double top, double row_height, double viewport, double offset) const {
        return ui::scroll_to_show(top, row_height, viewport, offset);
    }
    Q_INVOKABLE double slot_list_height(int rows, double window_height, double list_y) const {
        return picker_math::slot_list_height(rows, window_height, list_y);
    }
    Q_INVOKABLE double slot_list_x(double window_width, double center_x, double chip_width) const {
        return picker_math::slot_list_x(window_width, center_x, chip_width);
    }
    Q_INVOKABLE QRectF slot_hotspot(double window_width, double center_x, double center_y, double chip_width) const {
        return picker_math::slot_hotspot(window_width, center_x, center_y, chip_width);
    }
    Q_INVOKABLE bool on_header_chip(double x, double y, double left, double width) const {
        return picker_math::on_header_chip(x, y, left, width);
    }
    Q_INVOKABLE double device_panel_x(double anchor_x, double window_width) const {
        return picker_math::device_panel_x(anchor_x, window_width);
    }
    Q_INVOKABLE double device_panel_room(vokari::ui::DeviceRole role, double anchor_y, double window_height) const {
        return picker_math::device_panel_room(role, anchor_y, window_height);
    }
    Q_INVOKABLE double device_panel_height(double note_height, int rows, double room) const {
        return picker_math::device_panel_height(note_height, rows, room);
    }
    Q_INVOKABLE double device_panel_y(vokari::ui::DeviceRole role, double anchor_y, double panel_height) const {
        return picker_math::device_panel_y(role, anchor_y, panel_height);
    }
    Q_INVOKABLE double output_panel_height(double window_height) const {
        return picker_math::output_panel_height(window_height);
    }
};

}  // namespace vokari::ui
