import QtQuick
import Vokari.Ui

// The start button's label: one line, never wrapped.
Text {
    objectName: "StartButtonLabel"
    height: 39
    textFormat: Text.PlainText
    font.pixelSize: 14
    font.weight: 500
    color: Theme.dark_mode ? "#ECECEC" : "#111111"
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
