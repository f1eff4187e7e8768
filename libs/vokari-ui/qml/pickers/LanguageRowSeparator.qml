import QtQuick
import Vokari.Ui

// The thin line above the "more languages" heading of the catalogue list.
Item {
    implicitHeight: 13
    height: 13

    Rectangle {
        objectName: "line"
        x: 4
        y: 6
        width: parent.width - 8
        height: 1
        color: Theme.border
    }
}
