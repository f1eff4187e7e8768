import QtQuick
import Vokari.Ui

// The heading that parts the first two languages of the catalogue list from the rest. Plain
// text: it reveals nothing, every row always shows.
Item {
    implicitHeight: 23
    height: 23

    Text {
        objectName: "heading"
        x: 10
        y: 2
        height: 17
        text: UiText.pick("更多语言", "More languages")
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: Theme.text_muted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
