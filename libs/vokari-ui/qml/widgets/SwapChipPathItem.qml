import QtQuick
import Vokari.Ui

// The chevron cell that a swap chip repeats in its row: 14 × 36, a 14 px down chevron at y 11.
Item {
    implicitWidth: 14
    implicitHeight: 36
    width: 14
    height: 36

    VectorPath {
        objectName: "chevron"
        x: 0
        y: 11
        width: 14
        height: 14
        view_size: Qt.size(24, 24)
        path: "M6 9L12 15L18 9"
        stroke_width: 1.7
        stroke_color: Theme.text_muted
    }
}
