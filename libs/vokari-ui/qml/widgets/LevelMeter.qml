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
    // A host whose window draws anyway at a steady beat (the control bar's queue lines, ten times a
    // second in a session) hands in a text that changes at each beat: while it does, the bars take
    // their steps at its changes, in the frames it draws, instead of two frames of their own; the
    // clock then only stands in for a beat that does not come.
    property string pace: ""
    property double paced_at: 0
    property bool beat_taken: false
    onPaceChanged: {
        paced_at = Date.now()
        // Both queue lines change in one turn: one step a beat.
        if (move_clock.left > 0 && !beat_taken) {
            beat_taken = true
            Qt.callLater(root.end_beat)
            step()
            if (move_clock.left > 0)
                move_clock.restart()
        }
    }
    function end_beat() {
        beat_taken = false
    }
    function move_bars() {
        move_clock.left = 2
        move_clock.interval = Date.now() - paced_at < 150 ? 110 : 45
        move_clock.restart()
    }
    function step() {
        move_tick += 1
        if (--move_clock.left <= 0)
            move_clock.stop()
    }
    Timer {
        id: move_clock
        objectName: "move_clock"
        interval: 45
        repeat: true
        property int left: 0
        onTriggered: root.step()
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
