import QtQuick
import Vokari.Ui

// The entries to the management of cloned voices: Qwen's card, and beside it Doubao's while the
// voice pages offer it. Each opens the voice library of its own service.
Item {
    id: root

    required property MainWindowInterface window
    signal refocus_requested()

    readonly property bool doubao_shown: window ? window.voices.qwen_voice_pages_enabled : false
    readonly property bool idle: !window || !window.session.session_active
    readonly property real card_width: doubao_shown ? (width - 12) / 2 : width

    signal focus_before()

    // Opens the library of one service: its handler fills the rows of that service and opens it.
    function open_library(qwen) {
        if (window)
            window.devices_controller.open_voice_library(qwen)
    }
    function focus_qwen_card() {
        qwen_card.forceActiveFocus(Qt.OtherFocusReason)
    }

    objectName: "CloneVoiceRow"
    height: 44
    implicitHeight: 44

    Button {
        id: qwen_card
        objectName: "QwenCloneVoiceButton"
        x: 0
        y: 8
        width: root.card_width
        height: 36
        kind: "secondary"
        font_size: 14
        text: UiText.pick("管理千问克隆音色", "Manage Qwen cloned voices")
        enabled: root.idle
        intercept_tab: root.idle
        onClicked: root.open_library(true)
        onTab_pressed: (backward) => {
            if (backward)
                root.focus_before()
            else if (root.doubao_shown)
                doubao_slot.forceActiveFocus(Qt.TabFocusReason)
            else
                root.refocus_requested()
        }
    }

    Loader {
        id: doubao_slot
        objectName: "clone_voice_section_slot"
        active: root.doubao_shown
        x: root.card_width + 12
        y: 8
        sourceComponent: Button {
            objectName: "CloneVoiceSection"
            // The slot is a focus scope: focusing it focuses the card.
            focus: true
            width: root.card_width
            height: 36
            kind: "secondary"
            font_size: 14
            text: UiText.pick("管理豆包克隆音色", "Manage Doubao cloned voices")
            enabled: root.idle
            intercept_tab: root.idle
            onClicked: root.open_library(false)
            onTab_pressed: (backward) => {
                if (backward)
                    root.focus_qwen_card()
                else
                    root.refocus_requested()
            }
        }
    }
}
