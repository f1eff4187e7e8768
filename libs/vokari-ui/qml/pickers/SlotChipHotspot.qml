import QtQuick
import Vokari.Ui

// A transparent touch area over one route-language slot chip while the slot list is open: a click
// re-targets the picker to that slot (or closes it on the slot already shown). Never further left
// than x 252, never past the window's right edge. The click goes to the host as `chosen`.
MouseArea {
    id: root

    // The slot's chip in the host's coordinates (empty while there is none), and the window's width.
    required property rect chip
    required property real window_width
    // The model value: the slot, 0 to 3.
    property var value: 0
    readonly property int slot: PickerMath.truncate_to_int(Number(value))
    readonly property rect area: PickerMath.slot_hotspot(window_width, chip.x + chip.width * 0.5, chip.y + chip.height * 0.5,
                                                         chip.width)

    signal chosen(int slot)

    objectName: "slot_hotspot_" + slot
    x: area.x
    y: area.y
    width: area.width
    height: area.height
    onClicked: chosen(slot)
}
