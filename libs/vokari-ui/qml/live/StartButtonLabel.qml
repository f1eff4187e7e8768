import QtQuick
import Vokari.Ui

// The start button's label: one line, never wrapped.
Text {
    objectName: "StartButtonLabel"
    height: 39
    textFormat: Text.PlainText
    font.pixelSize: 14
    font.weight: 500
    color: Theme.text
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
