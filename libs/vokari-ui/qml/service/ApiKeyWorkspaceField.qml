import QtQuick
import Vokari.Ui

// The Qwen workspace id or API URL of the key dialog; Enter does nothing here and Tab moves on.
TextField {
    id: root

    // The service page's state that holds the dialog's workspace text; null before a host hands
    // it in.
    required property ServicePageState service_page
    // The actions that write it.
    required property ServiceKeysController keys

    height: 38
    text: service_page ? service_page.key_dialog_workspace_text : ""
    placeholder: UiText.pick("空间 ID 或 API URL", "Workspace ID or API URL")
    accessible_label: UiText.pick("千问业务空间", "Qwen workspace")
    onEdited: (value) => keys.edit_workspace(value)
}
