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

    x: index * 5
    width: 3
    height: bar_height
    y: 14 - height
    radius: 2
    color: active ? Theme.success : Theme.text_faint

    Behavior on height {
        NumberAnimation {
            duration: 90
            easing.type: Easing.Linear
        }
    }
    Behavior on color {
        ColorAnimation {
            duration: 90
            easing.type: Easing.Linear
        }
    }
}
