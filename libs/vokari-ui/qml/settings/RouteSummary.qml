import QtQuick
import Vokari.Ui

// The one grey sentence under the language fields that says what each side speaks and hears.
Item {
    id: root

    // The sentence as the page words it from the chosen languages.
    required property string sentence

    objectName: "RouteSummary"
    height: paragraph.preferred_height + 6
    implicitHeight: height

    ParagraphText {
        id: paragraph
        objectName: "route_sentence"
        x: 0
        y: 6
        width: root.width
        height: preferred_height
        text: root.sentence
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.sentence
    }
}
