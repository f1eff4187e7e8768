import QtQuick
import Vokari.Ui

// The Qwen workspace id or API URL of the key dialog; Enter does nothing here and Tab moves on.
TextField {
    id: root

    property var window: null
    readonly property var w: window

    height: 38
    text: w ? w.account.key_dialog_workspace_text : ""
    placeholder: UiText.pick("空间 ID 或 API URL", "Workspace ID or API URL")
    accessible_label: UiText.pick("千问业务空间", "Qwen workspace")
    onEdited: (value) => {
        w.account.key_dialog_workspace_text = value
        w.account.api_key_dialog_message = ""
    }
}
