import QtQuick
import Vokari.Ui

// A row of the account cards: title, optional note under it and one action button at the
// right, with an optional hairline under the row. Its height follows the note.
Item {
    id: root

    property string title: ""
    property string note: ""
    property string action_text: ""
    property string action_kind: "secondary"
    property bool action_enabled: true
    property real action_width: 96
    property bool show_divider: false

    signal clicked()

    readonly property real content_height: note === "" ? 30 : Math.max(30, note_text.preferred_height + 23)

    height: content_height + 24 + (show_divider ? 1 : 0)
    implicitHeight: height

    Rectangle {
        objectName: "divider"
        visible: root.show_divider
        x: 0
        y: root.height - 1
        width: root.width
        height: 1
        color: Theme.border
    }

    ParagraphText {
        objectName: "title"
        x: 0
        y: 12
        width: root.width - 100
        height: 21
        text: root.title
        font_size: 14
        color: Theme.text
    }

    ParagraphText {
        id: note_text
        objectName: "note"
        visible: root.note !== ""
        x: 0
        y: 35
        width: root.width - 100
        height: preferred_height
        text: root.note
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
    }

    Button {
        objectName: "action"
        x: root.width - root.action_width
        y: (root.height - 30) / 2
        width: root.action_width
        height: 30
        text: root.action_text
        kind: root.action_kind
        enabled: root.action_enabled
        onClicked: root.clicked()
    }
}
