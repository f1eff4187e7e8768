import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// "Querying voices…" with a small spinner at the top of the line.
RowLayout {
    spacing: 8

    BusyIndicator {
        compact: true
        color: Theme.text_muted
        Layout.preferredWidth: 12
        Layout.maximumWidth: 12
        Layout.preferredHeight: 12
        Layout.alignment: Qt.AlignTop
    }
    Text {
        objectName: "busy_text"
        text: UiText.pick("正在查询音色…", "Querying voices…")
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: Theme.text_muted
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
