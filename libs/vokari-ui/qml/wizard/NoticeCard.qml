import QtQuick
import Vokari.Ui

// An alert icon followed by one grey sentence. A sentence shorter than the 14 px icon box is
// centred on it; a taller one starts at the top and sets the height.
Item {
    id: root

    property string text: ""
    property color text_color: Theme.text_muted

    readonly property real text_height: sentence.preferred_height
    readonly property real natural_height: Math.max(text_height, 14)

    height: natural_height
    implicitHeight: natural_height

    CardIcon {
        objectName: "icon"
        icon: "alert"
        x: 0
        y: 2
        width: 14
        height: 14
    }

    ParagraphText {
        id: sentence
        objectName: "sentence"
        x: 22
        y: (root.natural_height - root.text_height) / 2
        width: root.width - 22
        height: root.text_height
        text: root.text
        font_size: 12
        wrap: Text.WordWrap
        color: root.text_color
    }
}
