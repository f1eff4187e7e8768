import QtQuick
import Vokari.Ui

// The icon and the label of the start button, centred in its face with 16 px padding.
Item {
    id: root
    objectName: "StartButtonContent"

    property string icon_name: ""
    property string label: ""
    property real button_width: 0

    readonly property real padding: label !== "" ? 16 : 0
    readonly property real row_width: padding * 2 + 18 + (label !== "" ? 8 + label_loader.label_width : 0)
    readonly property real start_x: (button_width - row_width) / 2 + padding

    visible: icon_name !== ""
    x: 0
    y: 0
    width: button_width
    height: 39

    Item {
        objectName: "icon_cell"
        x: root.start_x
        width: 18
        height: 39
        IconView {
            objectName: "icon"
            x: 0
            y: 10.5
            width: 18
            height: 18
            icon: root.icon_name
            color: Theme.text
        }
    }
    Loader {
        id: label_loader
        readonly property real label_width: item ? (item as Item).implicitWidth : 0
        x: root.start_x + 18 + 8
        active: root.label !== ""
        sourceComponent: StartButtonLabel { text: root.label }
    }
}
