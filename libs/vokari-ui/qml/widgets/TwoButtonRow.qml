import QtQuick
import QtQuick.Layouts

// A pair of small buttons side by side in two fixed 30 px cells: widening the row never widens
// the cells. The host gives the two buttons as components.
RowLayout {
    id: root

    property Component first: null
    property Component second: null
    readonly property real cell_size: 30

    spacing: 8

    Loader {
        objectName: "first_cell"
        sourceComponent: root.first
        Layout.minimumWidth: root.cell_size
        Layout.maximumWidth: root.cell_size
        Layout.preferredWidth: 0
        Layout.fillWidth: true
        Layout.preferredHeight: root.cell_size
        Layout.alignment: Qt.AlignVCenter
        onLoaded: item.anchors.fill = this
    }

    Loader {
        objectName: "second_cell"
        sourceComponent: root.second
        Layout.minimumWidth: root.cell_size
        Layout.maximumWidth: root.cell_size
        Layout.preferredWidth: 0
        Layout.fillWidth: true
        Layout.preferredHeight: root.cell_size
        Layout.alignment: Qt.AlignVCenter
        onLoaded: item.anchors.fill = this
    }
}
