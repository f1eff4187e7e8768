import QtQuick
import Vokari.Ui

// A tiny input level indicator, 23 × 14 px: five bars that grow with `level` (0 to 1, clamped)
// while `active`, and lie flat and faint while not.
Item {
    id: root

    property bool active: false
    property real level: 0

    width: 23
    height: 14
    Accessible.ignored: true

    Repeater {
        model: [6, 10, 8, 10, 6]

        LevelMeterFill {
            required index
            required property real modelData
            extra: modelData
            active: root.active
            level: root.level
        }
    }
}
