import QtQuick
import Vokari.Ui

// "建议使用耳机" on one line, centred in its 52 px slot, in muted text: in the accent's shade it read
// as a link that did nothing.
Text {
    objectName: "HeadphonesHint"
    height: 52
    text: UiText.english ? "Headphones recommended" : "建议使用耳机"
    textFormat: Text.PlainText
    font.pixelSize: 12
    color: Theme.text_muted
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
