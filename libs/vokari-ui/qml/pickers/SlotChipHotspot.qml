import QtQuick
import Vokari.Ui

// A transparent touch area over one route-language slot chip while the slot list is open: a click
// re-targets the picker to that slot (or closes it on the slot already shown). Never further left
// than x 252, never past the window's right edge. The click goes to the host as `chosen`.
MouseArea {
    id: root

    // Where the slot chips sit, and the window's width; null before a host hands them in.
    required property GeneralState general
    required property DevicesState devices
    required property real window_width
    // The model value: the slot, 0 to 3.
    property var value: 0
    readonly property int slot: PickerMath.truncate_to_int(Number(value))
    readonly property rect area: general && devices
        ? PickerMath.slot_hotspot(window_width, PickerMath.number_at(general.slot_chip_centers_x, slot),
                                  PickerMath.number_at(devices.slot_chip_centers_y, slot),
                                  PickerMath.number_at(general.slot_chip_widths, slot))
        : Qt.rect(252, -18, 0, 36)

    signal chosen(int slot)

    objectName: "slot_hotspot_" + slot
    x: area.x
    y: area.y
    width: area.width
    height: area.height
    onClicked: chosen(slot)
}
