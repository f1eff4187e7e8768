import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The Doubao part of the training form: the optional preview text with its note, the choice of
// a prepaid slot or a postpaid custom name, and the consent to retrain an unused voice. Its
// three stops are the page's focus slots 5 to 7, reached by the page's focus requests.
ColumnLayout {
    id: blocks

    // The hosting VoiceTrainingPage (typed as var: the page itself names this component).
    required property var page
    required property VoicesState voices
    required property VoicesController voices_controller

    readonly property bool retrain_enabled: !page.busy && !page.session_active

    spacing: 8

    function take_slot(slot) {
        if (!visible)
            return
        if (slot === 5)
            preview_field.focus_input()
        else if (slot === 6)
            slot_scope.forceActiveFocus(Qt.OtherFocusReason)
        else if (slot === 7)
            retrain_button.forceActiveFocus(Qt.OtherFocusReason)
    }

    // Only a request made while the blocks are shown counts: none is replayed.
    Connections {
        target: blocks.page
        function onFocus_request_serialChanged() { blocks.take_slot(blocks.page.focus_request_slot) }
    }

    Text {
        objectName: "preview_label"
        Layout.fillWidth: true
        text: UiText.pick("豆包试听文本（可选，4–300 字符）", "Doubao preview text (optional, 4–300 characters)")
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: Theme.text
    }
    TextField {
        id: preview_field
        objectName: "preview_text_field"
        Layout.fillWidth: true
        Layout.preferredHeight: has_error ? 58 : 38
        text: blocks.voices.voice_form_preview_text
        accessible_label: UiText.pick("豆包试听文本", "Doubao preview text")
        read_only: blocks.page.busy || blocks.page.session_active
        error_text: blocks.page.code === 17 ? VoicePageTexts.creation(17, UiText.english) : ""
        intercept_tab: true
        onEdited: (value) => blocks.voices_controller.edit_preview_text(value)
        onTab_pressed: (shift) => blocks.page.handle_tab(shift)
        onHas_focusChanged: if (has_focus) blocks.page.took_focus(5, preview_field)
    }
    ParagraphText {
        objectName: "preview_note"
        Layout.fillWidth: true
        Layout.preferredHeight: preferred_height
        wrap: Text.WordWrap
        font_size: 12
        color: Theme.text_muted
        text: UiText.pick("试听文本用于生成效果示例，需与所选语言一致；它不是录音逐字稿，也可以留空。",
                          "Preview text generates a sample and must use the selected language. It is separate from the recording transcript and can be empty.")
    }

    FocusScope {
        id: slot_scope
        objectName: "slot_choice"
        Layout.fillWidth: true
        Layout.preferredHeight: 36
        activeFocusOnTab: false
        onActiveFocusChanged: if (activeFocus) blocks.page.took_focus(6, slot_scope)
        Keys.onPressed: (event) => {
            if (blocks.page.busy)
                return
            if (event.key === Qt.Key_Left)
                blocks.voices_controller.choose_postpaid(false)
            else if (event.key === Qt.Key_Right)
                blocks.voices_controller.choose_postpaid(true)
            else if (event.key === Qt.Key_Space)
                blocks.voices_controller.choose_postpaid(!blocks.voices.voice_query_postpaid)
            else
                return
            event.accepted = true
        }

        Rectangle {
            objectName: "slot_focus_ring"
            x: slot_switch.x - 3
            y: -3
            width: slot_switch.width + 6
            height: 42
            radius: 12
            color: "transparent"
            border.width: slot_scope.activeFocus ? 3 : 0
            border.color: Theme.focus_ring
        }
        ToggleSwitch {
            id: slot_switch
            objectName: "slot_switch"
            x: (slot_scope.width - width) / 2
            off_label: UiText.pick("已有预付费槽位", "Existing prepaid slot")
            on_label: UiText.pick("后付费自定义名称", "Postpaid custom name")
            checked: blocks.voices.voice_query_postpaid
            onToggled: (value) => {
                // A click gives the row the keyboard too, so Tab goes on from here.
                slot_scope.forceActiveFocus()
                if (!blocks.page.busy)
                    blocks.voices_controller.choose_postpaid(value)
            }
        }
    }

    Button {
        id: retrain_button
        objectName: "retrain_button"
        Layout.fillWidth: true
        Layout.minimumWidth: 80
        Layout.preferredHeight: 36
        kind: "secondary"
        font_size: 14
        activeFocusOnTab: false
        enabled: blocks.retrain_enabled
        text: blocks.voices.voice_form_retrain_confirmed ? UiText.pick("已确认消耗训练次数", "Training attempt confirmed")
                                                         : UiText.pick("允许重新训练未启用音色", "Allow retraining an unused voice")
        onActiveFocusChanged: if (activeFocus) blocks.page.took_focus(7, retrain_button)
        onClicked: blocks.voices_controller.toggle_retrain_confirmed()
    }
}
