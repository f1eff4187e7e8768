import QtQuick
import Vokari.Ui

// One end of a route: a title and the side's language in a compact dropdown; an arrow before the
// hearing sides and a divider before side 2.
Row {
    id: root
    objectName: "LanguageSideChip"

    property real side: 0
    property var row: null

    readonly property int side_int: Math.trunc(side)
    readonly property real remainder: ((side % 2) + 2) % 2
    readonly property bool hearing: Math.abs(remainder - 1) < 1e-6
    readonly property string title: side_int === 0 ? UiText.pick("我说", "I speak")
                                  : side_int === 1 ? UiText.pick("对方听", "They hear")
                                  : side_int === 2 ? UiText.pick("对方说", "They speak")
                                  : side_int === 3 ? UiText.pick("我听", "I hear") : ""
    // The side's language as the row's list names it.
    property string language_name: ""
    // The chip the slot picker opens under.
    readonly property Item button: side_button

    spacing: 2
    height: 36

    Loader {
        active: Math.abs(root.side - 2) < 1e-6
        visible: active
        sourceComponent: LanguageSideDivider {}
    }
    Loader {
        active: root.hearing
        visible: active
        sourceComponent: LanguageSideArrow {}
    }
    SwapChipContent {
        id: side_button
        objectName: "side_button"
        label: root.title
        value: root.language_name
        enabled_state: root.row ? root.row.sides_enabled : true
        expanded: root.row !== null && Math.abs(root.row.open_side - root.side) < 1e-6
        spacing: 4
        padding: 2
        align_start: true
        width: preferred_width
        onClicked: if (root.row) root.row.open_side_picker(root.side_int)
    }
}
