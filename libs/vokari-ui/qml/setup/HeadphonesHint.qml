import QtQuick
import Vokari.Ui

// "建议使用耳机" on one line, centred in its 52 px slot, in the accent colour. On the dark card the
// accent reads 4.4:1, under what small text needs, so the dark theme takes its lighter text shade.
Text {
    objectName: "HeadphonesHint"
    height: 52
    text: UiText.english ? "Headphones recommended" : "建议使用耳机"
    textFormat: Text.PlainText
    font.pixelSize: 12
    color: Theme.dark_mode ? Theme.accent_text : Theme.accent
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
