import QtQuick
import Vokari.Ui

// The small spinning ring beside a waiting text: a grey ring and a quarter arc that turns once
// every 800 ms, steadily, while the indicator is on screen. 18 px, or 12 px when `compact`.
Item {
    id: root

    property bool compact: false
    property color color: Theme.text

    readonly property real side: compact ? 12 : 18
    readonly property real stroke: compact ? 1.5 : 2

    width: side
    height: side
    Accessible.ignored: true

    Rectangle {
        objectName: "ring"
        width: root.side
        height: root.side
        radius: root.side / 2
        color: "transparent"
        border.width: root.stroke
        border.color: Theme.border
    }

    VectorPath {
        id: arc
        objectName: "arc"
        width: root.side
        height: root.side
        transformOrigin: Item.Center
        view_size: Qt.size(18, 18)
        path: IconPaths.busy_arc
        stroke_width: root.stroke
        stroke_color: root.color

        NumberAnimation on rotation {
            objectName: "spin"
            from: 0
            to: 360
            duration: 800
            loops: Animation.Infinite
            easing.type: Easing.Linear
            // A hidden spinner would still wake the render loop every frame.
            running: root.visible
        }
    }
}
