import QtQuick
import Vokari.Ui

// The picker's card in slot mode: the languages of one route slot, under its chip in the header.
// The card's frame takes no clicks, so they reach the backdrop.
Item {
    id: root

    property var window: null
    readonly property var w: window
    readonly property int slot: w ? w.devices.language_picker_slot : 0
    readonly property real list_height: w ? w.devices.language_list_viewport_height : 14
    readonly property real list_x: PickerMath.slot_list_x(w ? w.width : -Infinity,
                                                          w ? PickerMath.number_at(w.general.slot_chip_centers_x, slot) : 0,
                                                          w ? PickerMath.number_at(w.general.slot_chip_widths, slot) : 0)

    objectName: "slot_language_list"
    x: list_x
    y: w ? w.devices.slot_language_list_y : 18
    width: 260
    height: list_height

    BoxShadow {
        objectName: "shadow"
        anchors.fill: card
        anchors.margins: -extent
        color: Theme.dark_mode ? "#66000000" : "#14111111"
        radius: Theme.radius_small
        blur: 6
        offset_y: 2
    }

    Rectangle {
        id: card
        objectName: "card"
        anchors.fill: parent
        radius: 12
        color: Theme.dark_mode ? "#2A2A2A" : "#FFFFFF"
        border.width: 1
        border.color: Theme.dark_mode ? "#363636" : "#E5E5E5"

        OptionListView {
            id: list
            objectName: "list"
            x: 7
            y: 7
            width: 246
            height: Math.max(root.list_height - 14, 0)
            model: root.w ? root.w.devices.slot_language_rows : []
            selected_index: root.w ? PickerMath.number_at(root.w.devices.slot_language_indexes, root.slot) : 0
            current_index: root.w ? root.w.devices.language_picker_selected_row : 0
            scroll_offset: root.w ? root.w.devices.language_list_scroll_y : 0
            onScroll_offsetChanged: if (root.w && root.w.devices.language_list_scroll_y !== scroll_offset)
                                        root.w.devices.language_list_scroll_y = scroll_offset
            onRow_clicked: (index) => { if (root.w) root.w.choose_language(index) }
        }
    }
}
