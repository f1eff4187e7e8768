import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// Asks before the archived session shown in the history's detail view is deleted from this
// machine. It dims the window but lets the pointer through, and the start shortcut stays the
// window's: a click on another record beneath retargets it, and its message always names the
// record Delete removes. Its popup stands below the toast's and the stopped notice's; Escape runs
// the window's order. It opens with neither button focused: a stray Return or Space does
// nothing, and Tab reaches "Cancel" first.
ModalPopup {
    id: root
    objectName: "DeleteRecordDialog"

    required property MainWindowInterface window
    focus_chain: [cancel_button, delete_button]
    opens_on_control: false
    stacking: 19
    blocks_pointer: false
    holds_window_shortcuts: false
    scrim_shown: false

    // The record the history shows now: the one the message names and Delete removes.
    readonly property string record_id: window.history_controller.open_session_id
    readonly property string record_title: window.history_controller.open_title

    // The dimmed window, which takes no pointer input.
    Rectangle {
        objectName: "scrim"
        width: root.width
        height: root.height
        color: Theme.scrim
    }

    function close() { window.navigation.close(WindowEnums.AuxiliaryDialog) }
    function confirm() {
        const id = record_id
        window.history_controller.delete_session(id)
        close()
    }

    Rectangle {
        id: card
        objectName: "card"
        width: 440
        height: message.height + 147
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        radius: 16
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border

        ParagraphText {
            objectName: "title"
            x: 25
            y: 25
            width: 390
            height: 24
            text: UiText.pick("删除这条记录？", "Delete this record?")
            font_size: 20
            font_weight: Font.Bold
            color: Theme.text
        }
        ParagraphText {
            id: message
            objectName: "message"
            x: 25
            y: 63
            width: 390
            height: preferred_height
            // The title goes in verbatim: the pattern's braces are replaced once, the title's are left.
            text: UiText.pick("“{}”的全部字幕会从本机删除，无法恢复。",
                              "All captions from “{}” will be removed from this device. This can't be undone.")
                  .replace("{}", () => root.record_title)
            font_size: 14
            wrap: Text.WordWrap
            color: Theme.text_muted
        }
        Text {
            id: cancel_caption
            visible: false
            text: cancel_button.text
            font.pixelSize: 14
            font.weight: 500
        }
        Text {
            id: delete_caption
            visible: false
            text: delete_button.text
            font.pixelSize: 14
            font.weight: 500
        }
        RowLayout {
            x: 25
            y: message.height + 83
            width: 390
            height: 39
            spacing: 8
            Item { Layout.fillWidth: true; Layout.preferredHeight: 39 }
            Button {
                id: cancel_button
                objectName: "cancel_button"
                readonly property real fixed_width: cancel_caption.implicitWidth + 34
                Layout.fillWidth: false
                Layout.minimumWidth: fixed_width
                Layout.maximumWidth: fixed_width
                Layout.preferredWidth: fixed_width
                Layout.preferredHeight: 39
                kind: "secondary"
                font_size: 14
                text: UiText.pick("取消", "Cancel")
                onClicked: root.close()
            }
            Button {
                id: delete_button
                objectName: "delete_button"
                readonly property real fixed_width: delete_caption.implicitWidth + 34
                Layout.fillWidth: false
                Layout.minimumWidth: fixed_width
                Layout.maximumWidth: fixed_width
                Layout.preferredWidth: fixed_width
                Layout.preferredHeight: 39
                kind: "danger"
                font_size: 14
                text: UiText.pick("删除", "Delete")
                onClicked: root.confirm()
            }
        }
    }
}
