import QtQuick
import Vokari.Ui

// The heading that opens a group of rows in a settings card: one line of title above an empty
// band. 47.5 px high, 31.5 px when `compact`.
Item {
    id: root

    property string title: ""
    property bool compact: false

    height: compact ? 31.5 : 47.5
    implicitHeight: height

    ParagraphText {
        objectName: "title"
        x: 0
        y: root.compact ? 4 : 20
        width: root.width
        height: 19.5
        text: root.title
        font_size: 13
        font_weight: 600
        color: Theme.text
    }
}
