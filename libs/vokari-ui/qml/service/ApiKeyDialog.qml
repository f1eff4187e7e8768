import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The modal dialog for the user's own key of one service (the window's key_dialog_provider; Qwen
// also takes its workspace). The key is trimmed before it is checked and stored, the dialog
// closes only once the key was stored, and the typed key leaves the window's state with the
// dialog however it closes (Cancel, Save, Escape, sign-out). Its popup stands below the
// meeting-app example's; its fields and buttons walk their own Tab ring, and Escape runs the
// window's order.
ModalPopup {
    id: root

    // The window whose key states the dialog edits and whose save and guide callbacks it fires.
    required property MainWindowInterface window
    readonly property MainWindowInterface w: window
    readonly property AccountState account: w ? w.account : null
    readonly property int provider: w ? w.account.key_dialog_provider : WindowEnums.Doubao
    readonly property bool qwen: provider === WindowEnums.Qwen
    readonly property bool has_message: w !== null && w.service_page.api_key_dialog_message !== ""
    // The error line adds 20 px to the key field, and each further line of a message that wraps
    // (a refused key's reason, a damaged file's copy); the card grows with it so nothing is cut.
    // A storage note longer than one line (this platform's own wording) wraps, and the card grows
    // by its further lines.
    readonly property real card_height: (qwen ? 300 : 250) + message_room + hint_extra
    readonly property real hint_extra: storage_hint.lineCount > 1
                                       ? (storage_hint.lineCount - 1) * storage_hint.implicitHeight / storage_hint.lineCount : 0
    // Measured on a line of its own at the field's fixed width, outside the layout: the card's
    // height follows the message, never the layout that the card's height places.
    readonly property real message_room: has_message
                                         ? 20 + (message_measure.lineCount - 1) * message_measure.implicitHeight / Math.max(1, message_measure.lineCount)
                                         : 0
    readonly property real key_field_height: 38 + message_room
    readonly property real card_y: (height - card_height) / 2
    readonly property bool save_enabled: w !== null && w.account.signed_in && (w.service_page.api_key_input !== "" || qwen)

    readonly property string service_name: ServicePageLogic.short_name(provider, UiText.english)

    // The dialog's own messages, stored in Chinese and shown in the interface language; a
    // message of the application goes through the run-time translation.
    readonly property var own_messages: ({
        "密钥看起来不完整，请检查是否整段粘贴": "This key looks incomplete. Check that you pasted all of it.",
        "请输入北京业务空间 ID 或完整 API URL": "Enter a Beijing workspace ID or a complete API URL",
        "业务空间保存失败，请重新保存": "Workspace not saved. Please try again.",
        "密钥保存失败，请检查配置": "The key was not saved. Check the configuration."
    })
    readonly property string message_shown: {
        const m = w ? w.service_page.api_key_dialog_message : ""
        if (m === "")
            return ""
        if (own_messages[m] !== undefined)
            return UiText.pick(m, own_messages[m])
        return RuntimeTextBridge.translate(m, RuntimeTextBridge.revision)
    }

    // The window's actions of the dialog: they alone write its states.
    readonly property ServiceKeysController keys: w ? w.service_keys : null

    function close() {
        keys.close_key_dialog()
    }

    function submit() {
        if (keys)
            keys.submit_key()
    }

    function open_guide() {
        keys.open_key_guide(provider)
    }

    function tab_from_key_field(shift) {
        if (shift && (w.service_page.api_key_input !== "" || qwen))
            save_button.forceActiveFocus(Qt.BacktabFocusReason)
        else
            cancel_button.forceActiveFocus(Qt.TabFocusReason)
    }

    objectName: "ApiKeyDialog"
    stacking: 15

    Component.onCompleted: {
        if (keys)
            keys.begin_key_dialog()
    }
    // The text cursor goes into the key field once the popup is up.
    onOpened: key_field.focus_input()
    Component.onDestruction: {
        if (keys)
            keys.forget_typed_key()
    }

    Text {
        id: message_measure
        visible: false
        width: 402
        text: root.message_shown
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        font.family: key_field.resolved_family
        // A text computes its size the first time it is asked for it, announcing the change as it
        // does: asked here, before any binding reads it, the card's height never sees that as a
        // change of its own making.
        Component.onCompleted: message_room_basis = implicitHeight + lineCount
        property real message_room_basis: 0
    }

    MouseArea {
        objectName: "scrim_area"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.close()
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        id: card
        objectName: "card"
        x: (root.width - 450) / 2
        y: root.card_y
        width: 450
        height: root.card_height
        radius: 16
        color: Theme.input_background

        // A click between the card's elements must not reach the scrim and lose the typed key.
        MouseArea {
            objectName: "card_area"
            anchors.fill: parent
            hoverEnabled: true
        }

        ColumnLayout {
            objectName: "column"
            x: 24
            y: 24
            width: 402
            height: card.height - 48
            spacing: 12

            Text {
                objectName: "title"
                Layout.fillWidth: true
                text: UiText.pick("设置 API 密钥", "Set API key")
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.weight: 600
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "service_name"
                Layout.fillWidth: true
                text: root.service_name
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.text_muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TextField {
                id: key_field
                objectName: "key_field"
                Layout.fillWidth: true
                // The field's own height, the error line included; given by value, since the
                // layout's first pass, before the popup is sized, would otherwise pin a stale one.
                Layout.preferredHeight: root.key_field_height
                Layout.minimumHeight: root.key_field_height
                Layout.maximumHeight: root.key_field_height
                text: root.w ? root.w.service_page.api_key_input : ""
                password: true
                placeholder: UiText.pick("粘贴 API Key", "Paste API key")
                accessible_label: UiText.pick("API 密钥", "API key")
                error_text: root.message_shown
                wrap_error: true
                error_room: root.message_room
                intercept_tab: true
                onEdited: (value) => root.keys.edit_key(value)
                onAccepted: root.submit()
                onTab_pressed: (shift) => root.tab_from_key_field(shift)
            }
            Loader {
                id: workspace_slot
                objectName: "workspace_slot"
                Layout.fillWidth: true
                readonly property real cell_height: item ? 38 : 0
                Layout.preferredHeight: cell_height
                Layout.minimumHeight: cell_height
                Layout.maximumHeight: cell_height
                active: root.qwen
                sourceComponent: ApiKeyWorkspaceField { service_page: root.w ? root.w.service_page : null; keys: root.keys }
            }
            Text {
                id: storage_hint
                objectName: "storage_hint"
                Layout.fillWidth: true
                text: PlatformInfo.key_protection === PlatformInfo.UserKeyFile
                      ? UiText.pick("在此保存的密钥用只有当前用户可读的密钥文件加密（AES-256-GCM）",
                                    "Keys saved here are encrypted (AES-256-GCM) with a key file only this user can read")
                      : root.w && root.w.shell.windows_platform
                      ? UiText.pick("在此保存的密钥由 Windows DPAPI 加密并绑定当前用户",
                                    "Keys saved here are encrypted with Windows DPAPI and bound to this user")
                      : UiText.pick("在此保存的密钥仅写入本机私有文件（权限 0600）",
                                    "Keys saved here go only to a private local file (mode 0600)")
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.text_muted
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item {
                objectName: "filler"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            Item {
                objectName: "button_row"
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                Layout.minimumHeight: 36
                Layout.maximumHeight: 36

                Button {
                    id: guide_button
                    objectName: "guide_button"
                    x: 0
                    width: 96
                    height: 36
                    kind: "ghost"
                    font_size: 14
                    icon_row_padding: 16
                    text: UiText.pick("配置指南", "Setup guide")
                    onClicked: root.open_guide()
                    intercept_tab: true
                    onTab_pressed: (backward) => {
                        if (!backward)
                            cancel_button.forceActiveFocus(Qt.TabFocusReason)
                        else if (workspace_slot.item)
                            workspace_slot.item.focus_input()
                        else
                            key_field.focus_input()
                    }
                }
                Button {
                    id: cancel_button
                    objectName: "cancel_button"
                    x: 232
                    width: 80
                    height: 36
                    kind: "secondary"
                    font_size: 14
                    icon_row_padding: 16
                    text: UiText.pick("取消", "Cancel")
                    onClicked: root.close()
                    intercept_tab: true
                    onTab_pressed: (backward) => {
                        if (backward)
                            guide_button.forceActiveFocus(Qt.BacktabFocusReason)
                        else if (save_button.enabled)
                            save_button.forceActiveFocus(Qt.TabFocusReason)
                        else
                            key_field.focus_input()
                    }
                }
                Button {
                    id: save_button
                    objectName: "save_button"
                    x: 322
                    width: 80
                    height: 36
                    kind: "primary"
                    font_size: 14
                    icon_row_padding: 16
                    text: UiText.pick("保存", "Save")
                    enabled: root.save_enabled
                    onClicked: root.submit()
                    intercept_tab: true
                    onTab_pressed: (backward) => {
                        if (backward)
                            cancel_button.forceActiveFocus(Qt.BacktabFocusReason)
                        else
                            key_field.focus_input()
                    }
                }
            }
        }
    }
}
