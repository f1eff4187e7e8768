import QtQuick
import Vokari.Ui

// Advice to wear headphones while a personal session runs, in the accent colour. On the light strip
// the accent reads 4.4:1, under what small text needs, so the light theme takes its darker text shade.
Rectangle {
    objectName: "HeadphonesTip"
    height: 26
    color: Theme.window_background

    Text {
        objectName: "tip_text"
        x: 32
        width: Math.max(parent.width - 64, 0)
        height: 26
        text: UiText.pick("建议使用耳机", "Use headphones")
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: 700
        color: Theme.dark_mode ? Theme.accent : Theme.accent_text
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
