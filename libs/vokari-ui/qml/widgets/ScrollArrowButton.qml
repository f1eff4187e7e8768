import QtQuick
import Vokari.Ui

// An arrow button at one end of the page scroll bar.
Item {
    id: root

    property bool pointing_up: true

    signal clicked()

    width: 15
    height: 15

    VectorPath {
        objectName: "arrow"
        x: 3.5
        y: 4
        width: 8
        height: 6
        view_size: Qt.size(8, 6)
        path: root.pointing_up ? IconPaths.arrow_up : IconPaths.arrow_down
        fill_color: pointer.containsMouse ? Theme.icon_secondary : Theme.text_disabled
        stroke_width: 0
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
