import QtQuick
import Vokari.Ui

// The four side chips of the per-route language mode, left to right without gaps.
Rectangle {
    id: root
    objectName: "LanguageSidesRow"

    property bool sides_enabled: true
    property int open_side: -1
    property var side_selections: []
    property var speaking_language_names: []
    property var hearing_language_names: []

    signal open_side_picker(int side)
    // A side's chip was made or may have moved: the slot picker opens under it.
    signal side_anchor_changed(int side, Item chip)

    width: sides.width
    height: 36
    color: Theme.window_background

    Row {
        id: sides
        objectName: "sides_layout"
        height: 36
        Repeater {
            model: [0, 1, 2, 3]
            delegate: LanguageSideChip {
                required property var modelData
                side: modelData
                row: root
            }
        }
    }
}
