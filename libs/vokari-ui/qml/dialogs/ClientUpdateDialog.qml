import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The offer of a newer client. Optional: "Later" closes it. Required (this version is no longer
// supported): a red notice says so, and the first button quits instead; the download stays
// offered, so the dialog always has a way out. The notice's texts are shown as plain text.
// Escape closes the optional offer: the dialog is the window's topmost and the first its Escape
// order names, also over the Hi-Fi Cable guide, whose own Escape the next press reaches.
ModalPopup {
    id: root
    objectName: "ClientUpdateDialog"

    required property MainWindowInterface window
    required property DialogsState dialogs
    focus_chain: [dismiss_button, download_button]
    initial_focus: download_button

    readonly property bool required_update: window.dialogs.update_required
    stacking: 24
    closes_on_escape: !required_update
    onDismissed: window.wizard_controller.close_update_notice()
    readonly property real card_width: Math.min(width - 48, 560)
    readonly property real content_width: card_width - 48

    function dismiss() {
        window.wizard_controller.dismiss_update()
    }

    Rectangle {
        id: card
        objectName: "card"
        width: root.card_width
        height: Math.min(root.height - 48, 520)
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        radius: 16
        color: Theme.input_background

        ColumnLayout {
            x: 24
            y: 24
            width: root.content_width
            height: card.height - 48
            spacing: 14

            Text {
                objectName: "title"
                Layout.fillWidth: true
                text: root.dialogs.update_title
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.text
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "version_line"
                Layout.fillWidth: true
                text: UiText.pick("当前 ", "Current ") + root.window.shell.app_version + "  →  " + root.dialogs.update_release_text
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.text_muted
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Flickable {
                id: notes_area
                WheelStep { view: notes_area }
                objectName: "notes_area"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 0
                Layout.preferredHeight: 0
                clip: true
                contentWidth: width
                contentHeight: Math.max(height, notes.implicitHeight)
                boundsBehavior: Flickable.StopAtBounds

                Text {
                    id: notes
                    objectName: "notes"
                    width: notes_area.width
                    text: root.window.dialogs.update_notes
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Theme.text
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Text {
                objectName: "required_notice"
                visible: root.required_update
                Layout.fillWidth: true
                text: UiText.pick("当前版本已不再兼容，请升级后继续使用翻译。",
                                  "This version is no longer supported. Update Vokari to continue translating.")
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.danger
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                objectName: "link_row"
                Layout.fillWidth: true
                Layout.preferredHeight: 24
                Layout.minimumHeight: 24
                Layout.maximumHeight: 24
                Text {
                    objectName: "address"
                    width: parent.width
                    y: (parent.height - implicitHeight) / 2
                    text: root.window.dialogs.update_page_url
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.accent_text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                MouseArea {
                    objectName: "link_area"
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.window.account_controller.download_update()
                }
            }
            Text {
                objectName: "error_line"
                visible: root.window.dialogs.update_error_text !== ""
                Layout.fillWidth: true
                text: RuntimeTextBridge.translate(root.window.dialogs.update_error_text, RuntimeTextBridge.revision)
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.danger
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                Layout.maximumHeight: 36
                spacing: 12
                Item { Layout.fillWidth: true }
                Button {
                    id: dismiss_button
                    objectName: "dismiss_button"
                    Layout.fillWidth: false
                    Layout.preferredWidth: 120
                    Layout.minimumWidth: 120
                    Layout.preferredHeight: 36
                    kind: "secondary"
                    font_size: 14
                    text: root.required_update ? UiText.pick("退出 Vokari", "Quit Vokari") : UiText.pick("稍后", "Later")
                    onClicked: root.dismiss()
                }
                Button {
                    id: download_button
                    objectName: "download_button"
                    Layout.fillWidth: false
                    Layout.preferredWidth: 160
                    Layout.minimumWidth: 160
                    Layout.preferredHeight: 36
                    kind: "primary"
                    font_size: 14
                    text: UiText.pick("前往下载", "Download update")
                    onClicked: root.window.account_controller.download_update()
                }
            }
        }
    }
}
