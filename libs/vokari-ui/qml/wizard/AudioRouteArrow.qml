import QtQuick
import Vokari.Ui

// The right-pointing arrow between two boxes of a route diagram.
VectorPath {
    width: 20
    height: 14
    view_size: Qt.size(20, 14)
    path: "M 1 7 L 18 7 M 13 2 L 18 7 L 13 12"
    stroke_width: 1.5
    stroke_color: Theme.text_muted
    fill_color: "transparent"
    Accessible.ignored: true
}
