import QtQuick
import Vokari.Ui

// The arrow before a hearing side.
Text {
    objectName: "LanguageSideArrow"
    width: 20
    height: 36
    text: "→"
    textFormat: Text.PlainText
    font.pixelSize: 16
    color: Theme.text_muted
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
