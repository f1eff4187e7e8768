import QtQuick
import Vokari.Ui

// The number of a current or upcoming step, centred in its 22 px badge whatever its size.
Text {
    property int number: 0
    property bool active: false

    objectName: "StepBadgeNumber"
    x: (22 - width) / 2
    y: (22 - height) / 2
    text: String(number)
    textFormat: Text.PlainText
    font.pixelSize: 11
    font.weight: 600
    verticalAlignment: Text.AlignVCenter
    color: active ? (Theme.window_background) : Theme.text_muted
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
