import QtQuick
import Vokari.Ui

// The icon and the label of an icon button of the notice, centred on its face.
Item {
    id: root
    objectName: "ConnectionLostNoticeRefreshButton"

    property string label: ""
    property string icon_name: "refresh"
    property real button_width: 0

    readonly property real padding: label !== "" ? 12 : 0
    readonly property real row_width: 2 * padding + 18 + (label !== "" ? 8 + label_loader.label_width : 0)
    readonly property real start_x: (button_width - row_width) / 2 + padding
    readonly property color tone: Theme.text

    width: button_width
    height: 30

    Item {
        objectName: "icon_cell"
        x: root.start_x
        width: 18
        height: 30
        IconView {
            objectName: "icon"
            y: 6
            width: 18
            height: 18
            icon: root.icon_name
            color: root.tone
        }
    }
    Loader {
        id: label_loader
        readonly property real label_width: item ? (item as Item).implicitWidth : 0
        x: root.start_x + 26
        active: root.label !== ""
        sourceComponent: Text {
            objectName: "ConnectionLostNoticeRefreshButtonLabel"
            height: 30
            text: root.label
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: 500
            color: root.tone
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
