import QtQuick
import Vokari.Ui

// Shown when the browser could not open the recharge page: a sentence, the link in a read-only
// field to select and copy, and two buttons to copy it or to try the browser again.
Item {
    id: root

    property string recharge_link: ""
    property bool busy: false

    signal copy_link(string link)
    signal reopen_browser()

    height: 16 + message.preferred_height + 6 + 38 + 6 + 30
    implicitHeight: height

    ParagraphText {
        id: message
        objectName: "recharge_message"
        x: 0
        y: 16
        width: root.width
        height: preferred_height
        text: UiText.pick("无法打开系统浏览器。可复制以下充值链接并在浏览器中打开：",
                          "The system browser could not be opened. Copy this recharge link and open it in a browser:")
        font_size: 12
        color: Theme.text_muted
        wrap: Text.Wrap
    }

    TextField {
        objectName: "recharge_link_field"
        x: 0
        y: 16 + message.height + 6
        width: Math.max(root.width, 160)
        height: 38
        text: root.recharge_link
        read_only: true
        accessible_label: UiText.pick("充值链接", "Recharge link")
    }

    Button {
        objectName: "copy_link_button"
        x: 0
        y: root.height - 30
        width: 96
        height: 30
        kind: "secondary"
        text: UiText.pick("复制链接", "Copy link")
        onClicked: root.copy_link(root.recharge_link)
    }

    Button {
        objectName: "reopen_button"
        x: 104
        y: root.height - 30
        width: 96
        height: 30
        kind: "primary"
        text: UiText.pick("重试打开", "Open again")
        enabled: !root.busy
        onClicked: root.reopen_browser()
    }
}
