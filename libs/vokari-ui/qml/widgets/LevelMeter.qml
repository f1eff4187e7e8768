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

    // The clock of the bars' moves (LevelMeterFill): 45 ms apart, halfway and there, it ticks only
    // while a bar is on its way, and the five bars move on the same ticks.
    property int move_tick: 0
    function move_bars() {
        move_clock.left = 2
        move_clock.restart()
    }
    Timer {
        id: move_clock
        objectName: "move_clock"
        interval: 45
        repeat: true
        property int left: 0
        onTriggered: {
            root.move_tick += 1
            if (--left <= 0)
                stop()
        }
    }

    Repeater {
        model: [6, 10, 8, 10, 6]

        LevelMeterFill {
            required index
            required property real modelData
            extra: modelData
            active: root.active
            level: root.level
            move_tick: root.move_tick
            onMove_started: root.move_bars()
        }
    }
}
