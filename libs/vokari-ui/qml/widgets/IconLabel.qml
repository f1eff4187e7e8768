import QtQuick
import Vokari.Ui

// An icon in a fixed 18 px cell, optionally followed by a caption, centred as one row. Draws no
// background and takes no input; icon and caption share `color`.
Item {
    id: root

    property string icon: ""
    property string text: ""
    property color color: Theme.text
    // Left and right padding while there is a caption.
    property real side_padding: 12
    property real font_size: 13

    readonly property real padding: text !== "" ? side_padding : 0
    readonly property real content_width: 18 + (text !== "" ? 8 + caption.implicitWidth : 0)

    implicitWidth: content_width + 2 * padding
    implicitHeight: Math.max(18, text !== "" ? caption.implicitHeight : 0)

    // The row is centred in the width whatever its paddings; the paddings count towards the
    // width the row asks for.
    readonly property real row_x: (width - content_width) / 2

    Item {
        objectName: "icon_cell"
        x: root.row_x
        width: 18
        height: root.height

        IconView {
            objectName: "icon"
            x: 0
            y: (root.height - 18) / 2
            icon: root.icon
            color: root.color
        }
    }

    Text {
        id: caption
        objectName: "caption"
        visible: root.text !== ""
        x: root.row_x + 18 + 8
        height: root.height
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: root.font_size
        font.weight: 500
        color: root.color
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
