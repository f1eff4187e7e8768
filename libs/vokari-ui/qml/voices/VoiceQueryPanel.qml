import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The Doubao slot query of the voice library: prepaid slot id or postpaid custom name, the text
// and the query button. Its three stops are the page's zones 1 to 3.
ColumnLayout {
    id: panel

    // The hosting VoiceLibraryPage (typed as var: the page itself names this component).
    required property var page
    required property VoicesState voices
    required property VoicesController voices_controller

    spacing: 8

    function take_zone(zone) {
        if (zone === 1)
            mode_scope.forceActiveFocus(Qt.OtherFocusReason)
        else if (zone === 2)
            slot_field.focus_input()
        else if (zone === 3)
            query_button.forceActiveFocus(Qt.OtherFocusReason)
    }

    Connections {
        target: panel.page
        function onFocus_request_serialChanged() { panel.take_zone(panel.page.focus_request_zone) }
    }

    FocusScope {
        id: mode_scope
        objectName: "query_mode"
        Layout.fillWidth: true
        Layout.preferredHeight: 36
        Layout.maximumHeight: 36
        activeFocusOnTab: false
        onActiveFocusChanged: if (activeFocus) panel.page.focus_zone = 1
        Keys.onPressed: (event) => {
            const left = event.key === Qt.Key_Left
            if (!left && event.key !== Qt.Key_Right && event.key !== Qt.Key_Space)
                return
            event.accepted = true
            if (panel.voices.voice_query_running)
                return
            panel.voices_controller.choose_postpaid(event.key === Qt.Key_Space ? !panel.voices.voice_query_postpaid : !left)
        }

        Rectangle {
            objectName: "query_mode_ring"
            x: -3
            y: -3
            width: mode_switch.width + 6
            height: 42
            radius: 12
            color: "transparent"
            border.width: mode_scope.activeFocus ? 3 : 0
            border.color: Theme.focus_ring
        }
        // The shared switch draws its own tray, so the chosen option stands out in both themes.
        ToggleSwitch {
            id: mode_switch
            objectName: "query_mode_switch"
            off_label: UiText.pick("已有预付费槽位", "Existing prepaid slot")
            on_label: UiText.pick("后付费自定义名称", "Postpaid custom name")
            checked: panel.voices.voice_query_postpaid
            onToggled: (value) => {
                panel.page.focus_zone = 1
                if (!panel.voices.voice_query_running)
                    panel.voices_controller.choose_postpaid(value)
            }
        }
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true

        TextField {
            id: slot_field
            objectName: "query_slot_field"
            Layout.fillWidth: true
            Layout.minimumWidth: 160
            Layout.preferredHeight: 38
            text: panel.voices.voice_query_slot_text
            // The placeholders are the same in both languages.
            placeholder: panel.voices.voice_query_postpaid ? "VokariVoice01" : "S_…"
            accessible_label: panel.voices.voice_query_postpaid ? UiText.pick("豆包自定义名称", "Doubao custom name")
                                                                : UiText.pick("豆包槽位 ID", "Doubao slot ID")
            onEdited: (value) => panel.voices_controller.edit_slot_text(value)
            onHas_focusChanged: if (has_focus) panel.page.focus_zone = 2
        }
        Button {
            id: query_button
            objectName: "query_button"
            Layout.preferredWidth: 112
            Layout.maximumWidth: 112
            Layout.fillWidth: false
            Layout.preferredHeight: 36
            kind: "secondary"
            font_size: 14
            activeFocusOnTab: false
            text: UiText.pick("查询音色", "Query voice")
            enabled: panel.page.query_button_enabled
            onActiveFocusChanged: if (activeFocus) panel.page.focus_zone = 3
            onClicked: panel.page.query_voice()
        }
    }

    // Why the query button is disabled; a query in flight has its own busy line, and a missing
    // key the page's note above.
    ParagraphText {
        objectName: "query_blocked_reason"
        readonly property string reason: panel.page.query_button_enabled || panel.voices.voice_query_running
                                         || !panel.page.service_key_ready ? ""
            : panel.voices.voice_query_postpaid ? UiText.pick("输入豆包自定义名称后即可查询。", "Enter a Doubao custom name to query it.")
            : UiText.pick("输入豆包槽位 ID 后即可查询。", "Enter a Doubao slot ID to query it.")
        visible: reason !== ""
        Layout.fillWidth: true
        Layout.preferredHeight: visible ? preferred_height : 0
        wrap: Text.WordWrap
        font_size: 12
        color: Theme.text_muted
        text: reason
    }
    ParagraphText {
        objectName: "query_note"
        Layout.fillWidth: true
        Layout.preferredHeight: preferred_height
        wrap: Text.WordWrap
        font_size: 12
        color: Theme.text_muted
        text: UiText.pick("这里只查询已有音色，不会上传音频或启用槽位。",
                          "This queries an existing voice without uploading audio or activating a slot.")
    }
}
