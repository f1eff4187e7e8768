import QtQuick
import Vokari.Ui

// Advice to wear headphones while a personal session runs, in muted text: in bold accent it read
// as a link that did nothing.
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
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
