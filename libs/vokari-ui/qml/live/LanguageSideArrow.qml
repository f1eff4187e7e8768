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
    color: Theme.dark_mode ? "#A1A1A1" : "#6B6B6B"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
