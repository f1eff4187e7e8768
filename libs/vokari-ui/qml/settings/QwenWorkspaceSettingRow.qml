import QtQuick
import Vokari.Ui

// The Qwen workspace of the service page: a bare id or a whole API URL, from which the
// application takes the id. Every edit is handed over at once, so nothing typed is lost when the
// settings close or another page is chosen; the application refuses an entry that is no workspace
// and keeps the stored id. A refused entry stays as typed under its error line; a saved one shows
// as the id the application took from it. The window keeps an entry not taken yet, so a row made
// afresh (the settings opened again, the page chosen again) shows it with its error.
Item {
    id: root

    required property MainWindowInterface window

    readonly property string label: UiText.pick("空间 ID", "Workspace ID")
    readonly property string hint: UiText.pick("可粘贴完整 API URL，自动提取 ID", "Paste a complete API URL to extract its workspace ID")
    readonly property string stored_id: window ? window.service_page.workspace_id_text : ""
    // An entry of an earlier row that the application has not taken.
    readonly property bool entry_kept: !!window && window.service_page.workspace_entry_text !== ""
                                       && window.service_page.workspace_save_state !== WindowEnums.Saved
    // The text in the field; it follows the stored id until the user edits.
    property string entered: entry_kept ? window.service_page.workspace_entry_text : stored_id
    // Whether the field holds the user's own entry rather than the stored id.
    property bool own_entry: entry_kept
    readonly property string error_text: !window || (!own_entry && window.service_page.workspace_save_state === WindowEnums.Invalid)
                                         ? "" : window.account.workspace_error_text

    function focus_input() {
        field.focus_input()
    }

    objectName: "QwenWorkspaceSettingRow"

    Connections {
        target: root.window ? root.window.service_keys : null
        // A saved entry shows as the id the application took from it.
        function onWorkspace_entry_taken() {
            root.entered = Qt.binding(() => root.stored_id)
            root.own_entry = false
        }
    }
    // An earlier row's entry still being saved: this row takes its outcome.
    Component.onCompleted: {
        if (window)
            window.service_keys.follow_workspace_entry()
    }
    height: Math.max(hint_text.preferred_height + 23, field.height) + 25
    implicitHeight: height

    Rectangle {
        objectName: "divider"
        x: 0
        y: root.height - 1
        width: root.width
        height: 1
        color: Theme.border
    }

    ParagraphText {
        objectName: "workspace_label"
        x: 0
        y: 12
        width: root.width - 276
        height: 21
        text: root.label
        font_size: 14
        color: Theme.text
        overflow: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: root.label
    }

    ParagraphText {
        id: hint_text
        objectName: "workspace_hint"
        visible: root.hint !== ""
        x: 0
        y: 35
        width: root.width - 276
        height: preferred_height
        text: root.hint
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.hint
    }

    TextField {
        id: field
        objectName: "QwenWorkspaceSettingField"
        x: root.width - 260
        y: (root.height - 1 - height) / 2
        width: 260
        text: root.entered
        placeholder: UiText.pick("空间 ID 或 API URL", "Workspace ID or API URL")
        accessible_label: root.label
        error_text: root.error_text
        read_only: !root.window || !root.window.account.signed_in
        onEdited: (value) => {
            root.entered = value
            root.own_entry = true
            if (root.window)
                root.window.service_keys.edit_workspace_entry(value)
        }
    }
}
