import QtQuick
import Vokari.Ui

// The four side chips of the per-route language mode, left to right without gaps.
Rectangle {
    id: root
    objectName: "LanguageSidesRow"

    property bool sides_enabled: true
    property int open_side: -1
    // The four slots' languages, one chip each (the devices controller's route slot languages).
    property LabelListModel languages: null

    signal open_side_picker(int side)

    // A side's chip, which the slot picker opens under; null while the row has none for it.
    function chip(side: int): Item {
        const side_chip = side >= 0 && side < chips.count ? chips.itemAt(side) as LanguageSideChip : null
        return side_chip ? side_chip.button : null
    }

    width: sides.width
    height: 36
    color: Theme.window_background

    Row {
        id: sides
        objectName: "sides_layout"
        height: 36
        Repeater {
            id: chips
            model: root.languages
            delegate: LanguageSideChip {
                required property int index
                required property string label
                side: index
                language_name: label
                row: root
            }
        }
    }
}
