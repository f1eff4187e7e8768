import QtQuick
import Vokari.Ui

// The green check mark of a passed step, centred in its 22 px badge.
VectorPath {
    objectName: "StepBadgeCheck"
    x: 5
    y: 6
    width: 12
    height: 10
    view_size: Qt.size(12, 10)
    path: "M 1 5 L 4.5 8.5 L 11 1"
    stroke_width: 1.5
    stroke_color: Theme.success
    fill_color: "transparent"
    Accessible.ignored: true
}
