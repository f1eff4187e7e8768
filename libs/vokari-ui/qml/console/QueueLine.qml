import QtQuick
import Vokari.Ui

// One queue line of the voice output row ("Speak queued: 1.25 s"), drawn as its words and its
// figure apart: the figure changes ten times a second, and only its few digits are laid out again,
// not the words around it (whose CJK fallback makes them the dear part). It is as wide as what it
// shows; `room` is its width with every digit drawn as 0, which the row gives it.
Item {
    id: root

    property string text: ""
    property font font: Qt.font({ pixelSize: 12 })
    property color color: Theme.text_muted

    // The words before the figure, the figure (digits and points) and the words after it.
    readonly property var parts: {
        const m = /^(\D*)(\d[\d.]*)(.*)$/.exec(text)
        return m ? [m[1], m[2], m[3]] : [text, "", ""]
    }
    readonly property real room: head.implicitWidth + figure_room.advanceWidth + tail.implicitWidth

    implicitWidth: head.implicitWidth + figure.implicitWidth + tail.implicitWidth
    implicitHeight: 18
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    TextMetrics {
        id: figure_room
        font: root.font
        text: root.parts[1].replace(/[0-9]/g, "0")
    }

    Text {
        id: head
        objectName: "queue_words"
        height: parent.height
        text: root.parts[0]
        textFormat: Text.PlainText
        font: root.font
        color: root.color
        Accessible.ignored: true
    }
    Text {
        id: figure
        objectName: "queue_figure"
        x: head.implicitWidth
        height: parent.height
        text: root.parts[1]
        textFormat: Text.PlainText
        font: root.font
        color: root.color
        Accessible.ignored: true
    }
    Text {
        id: tail
        objectName: "queue_unit"
        x: head.implicitWidth + figure.implicitWidth
        height: parent.height
        text: root.parts[2]
        textFormat: Text.PlainText
        font: root.font
        color: root.color
        Accessible.ignored: true
    }
}
