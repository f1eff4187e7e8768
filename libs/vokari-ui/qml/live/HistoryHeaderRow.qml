import QtQuick
import Vokari.Ui

// The 52 px bar of the history view: its title on the left, where records are kept on the right.
Rectangle {
    objectName: "HistoryHeaderRow"
    height: 52
    color: Theme.window_background

    Text {
        objectName: "title"
        x: 22
        height: 52
        text: UiText.pick("历史记录", "History")
        textFormat: Text.PlainText
        font.pixelSize: 16
        font.weight: 600
        color: Theme.text
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        objectName: "note"
        x: parent.width - 16 - width
        height: 52
        text: UiText.pick("记录只保存在本机", "Stored only on this device")
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
