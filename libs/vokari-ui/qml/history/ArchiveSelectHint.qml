import QtQuick
import Vokari.Ui

// The right pane while no session is open: one line centred in the pane.
Item {
    id: root
    objectName: "ArchiveSelectHint"

    Text {
        objectName: "select_hint_text"
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        text: UiText.pick("选择左侧的一条记录", "Select a record on the left")
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
