import QtQuick
import Vokari.Ui

// The wizard's filled button: the shared button's primary look with the wizard's own label box
// and an optional trailing arrow. The label box leaves room for the arrow: x 16, 60 px narrower.
Button {
    id: root

    property string label: ""
    property color text_color: Theme.on_accent
    property bool trailing_arrow: false

    kind: "primary"
    height: 39
    font_size: 14
    accessible_label: label

    Text {
        id: label_text
        objectName: "primary_label"
        x: root.trailing_arrow ? 16 : 0
        width: root.trailing_arrow ? root.width - 60 : root.width
        height: root.height
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 500
        color: root.text_color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Loader {
        objectName: "arrow_slot"
        active: root.trailing_arrow
        x: root.width - 34
        y: 10.5
        sourceComponent: VectorPath {
            objectName: "trailing_arrow"
            width: 18
            height: 18
            view_size: Qt.size(24, 24)
            path: "M 5 12 L 19 12 M 13 6 L 19 12 L 13 18"
            stroke_width: 1.5
            stroke_color: Theme.on_accent
            fill_color: "transparent"
            Accessible.ignored: true
        }
    }
}
