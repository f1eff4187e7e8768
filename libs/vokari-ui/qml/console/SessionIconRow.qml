import QtQuick
import Vokari.Ui

// The session button's content: its icon and, beside it, its text, centred together. Display only.
Item {
    id: root

    // The session button's text, its colour and its icon; the bar also sets the row's width to the
    // button's.
    required property string text
    required property color text_color
    required property string icon
    readonly property real padding: text !== "" ? 16 : 0
    readonly property real label_width: label_loader.item ? (label_loader.item as Item).implicitWidth : 0
    readonly property real content_width: padding * 2 + 18 + (label_loader.item ? 8 + label_width : 0)
    readonly property real start_x: padding + Math.max(0, (width - content_width) / 2)

    height: 42

    Item {
        objectName: "icon_box"
        x: root.start_x
        width: 18
        height: 42

        IconView {
            objectName: "session_icon"
            y: 12
            icon: root.icon
            color: root.text_color
            Accessible.ignored: true
        }
    }

    Loader {
        id: label_loader
        active: root.text !== ""
        x: root.start_x + 26
        sourceComponent: Text {
            objectName: "session_row_label"
            width: implicitWidth
            height: 42
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: 600
            color: root.text_color
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
