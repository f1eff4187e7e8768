import QtQuick
import Vokari.Ui

// One bar of a demo speaker's level meter: its share of the base height moves with the demo's
// step while its side speaks and sinks to 0.3 while the other side does.
Item {
    id: bar

    required property int index
    property real base_height: 0
    property bool speaking: false
    property int level_phase: 0
    property real row_width: 0

    readonly property real level: {
        if (!speaking)
            return 0.3
        if (Math.abs(level_phase) < 1e-6)
            return 1.0
        let r = (3 * level_phase + 7 * index) % 11
        if (r < 0)
            r += 11
        return 0.35 + r * 0.0625
    }
    readonly property alias height_animation: height_animation

    x: (row_width - 80) / 2 + 7 * index
    y: (48 - height) / 2
    width: 3
    height: base_height * level
    opacity: speaking ? 1.0 : 0.35

    Behavior on height {
        NumberAnimation {
            id: height_animation
            duration: 280
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }
    }
    Behavior on opacity {
        NumberAnimation {
            duration: 280
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 2
        color: Theme.accent
    }
}
