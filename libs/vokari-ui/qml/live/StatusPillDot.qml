import QtQuick
import Vokari.Ui

// The pill's indicator while live (blue) or failed (red).
Rectangle {
    objectName: "StatusPillDot"
    property real pill_height: 24
    property string tone: "live"
    x: 10
    y: (pill_height - 6) / 2
    width: 6
    height: 6
    radius: 3
    border.width: 0
    color: tone === "danger" ? (Theme.danger) : (Theme.accent)
}
