import QtQuick
import Vokari.Ui

// The small down chevron beside a value whose list opens below it. Only draws.
VectorPath {
    width: 10
    height: 6
    view_size: Qt.size(10, 6)
    path: IconPaths.chevron_down
    stroke_width: 1.5
    stroke_color: Theme.text
}
