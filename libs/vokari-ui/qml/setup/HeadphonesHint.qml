import QtQuick
import Vokari.Ui

// "建议使用耳机" in the accent colour, on one line, centred in its 52 px slot.
Text {
    objectName: "HeadphonesHint"
    height: 52
    text: UiText.english ? "Headphones recommended" : "建议使用耳机"
    textFormat: Text.PlainText
    font.pixelSize: 12
    color: Theme.accent_text
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
