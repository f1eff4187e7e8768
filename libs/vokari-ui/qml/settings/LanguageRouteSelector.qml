import QtQuick
import Vokari.Ui

// One language of a Qwen route: a caption over the toolkit's drop-down. A pick goes up as
// (slot, row); the drop-down then shows again what the application holds, so a refused pick
// falls back at once.
Item {
    id: root

    required property int route
    required property int kind
    required property var panel

    readonly property int slot: route * 2 + kind
    readonly property int current_language_index: {
        const devices = panel ? panel.devices : null
        if (!devices)
            return 0
        switch (slot) {
        case WindowEnums.SpeakInput: return devices.speak_input_language_row
        case WindowEnums.SpeakOutput: return devices.speak_output_language_row
        case WindowEnums.ListenInput: return devices.listen_input_language_row
        default: return devices.listen_output_language_row
        }
    }
    readonly property string caption: kind === 0 ? UiText.pick("输入语言（60种）", "Input language (60)")
                                                 : UiText.pick("译声语言（29种）", "Spoken output (29)")
    readonly property string accessible_label: {
        const side = route === 0 ? (kind === 0 ? UiText.pick("我说", "I speak") : UiText.pick("对方听", "They hear"))
                                 : (kind === 0 ? UiText.pick("对方说", "They speak") : UiText.pick("我听", "I hear"))
        return side + " · " + (kind === 0 ? UiText.pick("输入语言", "Input language") : UiText.pick("译声语言", "Spoken output"))
    }

    objectName: "LanguageRouteSelector_" + slot
    implicitWidth: Math.max(caption_text.preferred_width, combo.implicitWidth, 160)
    implicitHeight: caption_text.preferred_height + 6 + combo.height

    onCurrent_language_indexChanged: combo.currentIndex = current_language_index

    ParagraphText {
        id: caption_text
        objectName: "selector_caption"
        x: 0
        y: 0
        width: root.width
        height: preferred_height
        text: root.caption
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.caption
    }

    ThemedComboBox {
        id: combo
        objectName: "route_language_combo"
        // Above the settings' layer, below the device pickers'.
        list_stacking: 6.5
        x: 0
        y: caption_text.preferred_height + 6
        width: Math.max(root.width, 0)
        height: Math.max(32, implicitHeight)
        model: root.panel ? (root.kind === 0 ? root.panel.input_language_names : root.panel.output_language_names) : null
        textRole: "label"
        currentIndex: root.current_language_index
        enabled: root.panel ? root.panel.selectors_enabled : true
        Accessible.name: root.accessible_label
        onActivated: (index) => {
            if (index !== root.current_language_index && root.panel)
                root.panel.language_selected(root.slot, index)
            currentIndex = root.current_language_index
        }
    }
}
