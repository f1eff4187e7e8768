import QtQuick
import Vokari.Ui

// The picker's card in slot mode: the languages of one route slot, under its chip in the header.
// The card's frame takes no clicks, so they reach the backdrop. A chosen row goes to the host as
// `chosen`.
Item {
    id: root

    // The slot's state and its languages (null before a host hands them in), the slot's
    // chip in the host's coordinates (empty while there is none) and the window's size.
    required property DevicesState devices
    required property LabelListModel rows
    required property rect chip
    required property real window_width
    required property real window_height
    readonly property bool bound: devices !== null
    readonly property int slot: bound ? devices.language_picker_slot : 0
    // 18 px under the chip's centre, as tall as its rows, the window's room below or 420 px allow.
    readonly property real list_y: chip.y + chip.height * 0.5 + 18
    readonly property real list_height: bound ? PickerMath.slot_list_height(rows ? rows.count : 0, window_height, list_y) : 14
    readonly property real list_x: PickerMath.slot_list_x(bound ? window_width : -Infinity, chip.x + chip.width * 0.5, chip.width)

    signal chosen(int index)

    // Another slot's list shows its row from the top, as a list opened for it would.
    onSlotChanged: {
        list.scroll_offset = 0
        list.scroll_current_into_view()
    }

    objectName: "slot_language_list"
    x: list_x
    y: bound ? list_y : 18
    width: 260
    height: list_height

    BoxShadow {
        objectName: "shadow"
        anchors.fill: card
        anchors.margins: -extent
        color: Theme.shadow
        radius: Theme.radius_small
        blur: 6
        offset_y: 2
    }

    Rectangle {
        id: card
        objectName: "card"
        anchors.fill: parent
        radius: 12
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border

        OptionListView {
            id: list
            objectName: "list"
            x: 7
            y: 7
            width: 246
            height: Math.max(root.list_height - 14, 0)
            model: root.bound ? root.rows : null
            selected_index: root.bound ? root.devices.picker_slot_language_row : 0
            current_index: root.bound ? root.devices.language_picker_selected_row : 0
            onRow_clicked: (index) => root.chosen(index)
        }
    }
}
