import QtQuick
import Vokari.Ui

// The ready mark of a setup-card row.
VectorPath {
    objectName: "check_mark"
    width: 18
    height: 18
    view_size: Qt.size(24, 24)
    stroke_width: 1.7
    fill_color: "transparent"
    stroke_color: Theme.success
    path: "M5 12 L10 17 L19 7"
    Accessible.ignored: true
}
