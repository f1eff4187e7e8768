import QtQuick
import Vokari.Ui

// One bar of the level meter: 3 px wide at x = 5 × index, standing on the bottom of the 14 px
// box, 4 px high plus its share of the level while the meter is active.
Rectangle {
    id: root

    property int index: 0
    // Extra height at full level.
    property real extra: 0
    property bool active: false
    property real level: 0

    readonly property real bar_height: active ? 4 + Math.min(Math.max(level, 0), 1) * extra : 4

    // A height change moves linearly over 90 ms, shown at the meter's two ticks (LevelMeter)
    // rather than at every frame: a session's level changes four times a second, and the software
    // renderer then draws two frames a change instead of six, a third of a session's frames.
    property int move_tick: 0
    readonly property int move_steps: 2
    property real from_height: 4
    property real to_height: 4
    property int move_start: 0
    signal move_started()

    // A level that moves the bar by less than half a pixel leaves it where it is drawn: the steady
    // level of a voice wobbles in its fourth digit, and each wobble would draw three frames that
    // look the same. A bar going back to its stub always gets there.
    onBar_heightChanged: {
        if (Math.abs(bar_height - height) < 0.5 && bar_height !== 4 && height === to_height)
            return
        from_height = height
        to_height = bar_height
        move_start = move_tick
        move_started()
    }
    onMove_tickChanged: {
        const share = Math.min(1, (move_tick - move_start) / move_steps)
        height = share >= 1 ? to_height : from_height + (to_height - from_height) * share
    }
    Component.onCompleted: {
        to_height = bar_height
        height = bar_height
    }

    x: index * 5
    width: 3
    y: 14 - height
    radius: 2
    color: active ? Theme.success : Theme.text_faint
    Behavior on color {
        ColorAnimation {
            duration: 90
            easing.type: Easing.Linear
        }
    }
}
