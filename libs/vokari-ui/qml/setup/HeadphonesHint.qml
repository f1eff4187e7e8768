import QtQuick
import Vokari.Ui

// "建议使用耳机" on one line, centred in its 52 px slot, in the accent's text shade: the plain accent
// reads 4.4:1 on the dark card and about as little on the light window, under what small text needs.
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
