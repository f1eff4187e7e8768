import QtQuick
import Vokari.Ui

// The translation service page: the meeting languages (Qwen's four route languages, or the
// sentence of the pair for the other services), the four services as cards, and the chosen
// service's settings: its personal key, the Qwen workspace, the key guide and the voice. Every
// value comes from the window; every choice goes back through its callbacks.
SettingsPageFrame {
    id: root

    required property var window
    // Tab out of the voice field goes back to the window's fixed element.
    signal refocus_requested()

    readonly property bool signed_in: window ? window.account.signed_in : false
    readonly property int service: window ? window.account.service_provider : -1
    readonly property bool qwen_routes: window ? window.devices.slot_languages_active : false
    readonly property bool voice_service: service === 0 || service === 3
    readonly property string voice_error: window ? window.general.voice_settings_error : ""

    // Shift+Tab from the voice field: the key button with Doubao, the workspace with Qwen.
    function voice_tab(backward) {
        if (!window)
            return
        if (backward && signed_in && service === 0)
            key_row.focus_key_button()
        else if (backward && workspace_slot.item)
            workspace_slot.item.focus_input()
        else if (!backward)
            refocus_requested()
    }
    function toggle_voice_list() {
        if (!window)
            return
        window.devices.list_overlay_kind = WindowEnums.InSettings
        window.general.list_overlay_open = !window.general.list_overlay_open
    }

    objectName: "ServiceSettingsPage"

    SettingsSection {
        objectName: "LanguagesHeading"
        x: 28
        width: root.block_width
        compact: true
        title: UiText.pick("翻译语言", "Languages")
    }

    Loader {
        objectName: "route_settings_slot"
        x: 28
        width: root.block_width
        active: root.qwen_routes
        visible: active
        sourceComponent: LanguageRouteSettings {
            width: root.block_width
            window: root.window
        }
    }

    Loader {
        objectName: "route_summary_slot"
        x: 28
        width: root.block_width
        active: !root.qwen_routes
        visible: active
        sourceComponent: RouteSummary {
            width: root.block_width
            window: root.window
        }
    }

    SettingsSection {
        objectName: "TranslationServiceHeading"
        x: 28
        width: root.block_width
        title: UiText.pick("翻译服务", "Translation service")
    }

    // 35 px above the note, 12 below it.
    Item {
        objectName: "PersonalApiNote"
        x: 28
        width: root.block_width
        height: note_text.text === "" ? 54 : Math.max(note_text.preferred_height + 23, 30) + 24

        ParagraphText {
            id: note_text
            objectName: "personal_api_note"
            visible: text !== ""
            x: 0
            y: 35
            width: parent.width
            height: preferred_height
            text: UiText.pick("个人 API 调用费用由对应服务商收取，与 Vokari 服务余额独立。",
                              "Provider usage is billed separately and does not use your Vokari balance.")
            font_size: 12
            color: Theme.text_muted
            wrap: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Repeater {
        objectName: "service_cards"
        model: root.signed_in && root.window ? root.window.service_row_order : []
        delegate: ServiceCard {
            required property int index
            required property var modelData
            x: 28
            width: root.block_width
            window: root.window
            service_index: modelData
            position: index
        }
    }

    Loader {
        objectName: "busy_note_slot"
        x: 28
        width: root.block_width
        active: root.window ? root.window.session.session_active : false
        visible: active
        height: active ? 22 : 0
        sourceComponent: Text {
            objectName: "ServiceBusyNote"
            width: root.block_width
            height: 22
            text: UiText.pick("翻译进行中不能切换服务", "Stop translating before changing service")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Loader {
        objectName: "service_heading_slot"
        x: 28
        width: root.block_width
        active: root.signed_in
        visible: active
        height: active ? 47.5 : 0
        sourceComponent: SettingsSection {
            objectName: "ServiceSettingsHeading"
            width: root.block_width
            title: ServicePageLogic.settings_heading(root.service, UiText.english)
        }
    }

    ServiceKeyRow {
        id: key_row
        x: 28
        width: root.block_width
        window: root.window
    }

    Loader {
        id: workspace_slot
        objectName: "workspace_slot"
        x: 28
        width: root.block_width
        active: root.signed_in && root.service === 3
        visible: active
        sourceComponent: QwenWorkspaceSettingRow {
            width: root.block_width
            window: root.window
        }
    }

    Loader {
        objectName: "guide_card_slot"
        x: 28
        width: root.block_width
        active: root.signed_in && root.voice_service
        visible: active
        sourceComponent: ApiKeyGuideCard {
            width: root.block_width
            window: root.window
        }
    }

    Loader {
        id: voice_slot
        objectName: "voice_field_slot"
        x: 28
        width: root.block_width
        active: root.voice_service
        visible: active
        sourceComponent: DeviceChoiceRow {
            id: voice_field
            objectName: "VoiceChoiceField"
            width: root.block_width
            voice_box: true
            intercept_tab: true
            readonly property bool qwen: root.service !== 0
            readonly property bool clone_mode: !root.window ? false
                : qwen ? root.window.general.qwen_realtime_clone_selected : root.window.general.doubao_realtime_clone_selected
            // The list was opened from here: when it closes the focus comes back.
            property bool opened_here: false
            enabled: !root.window || !root.window.session.session_active
            label: UiText.pick("翻译音色", "Voice")
            description: clone_mode ? UiText.pick("按每路输入实时克隆说话人音色，无需预先创建",
                                                  "Clone each input speaker in real time; no pre-created voice is needed")
                                    : UiText.pick("切换后请重新开始翻译；两路译声使用同一音色",
                                                  "Restart translation after switching; both directions share one voice")
            value: !root.window ? ""
                : qwen ? ServicePageLogic.voice_value_text(root.window.general.qwen_voice_index, root.window.general.qwen_voice_options, UiText.english)
                       : ServicePageLogic.voice_value_text(root.window.general.doubao_voice_index, root.window.general.doubao_voice_options, UiText.english)
            open: !!root.window && root.window.general.list_overlay_open
                  && root.window.devices.list_overlay_kind === WindowEnums.InSettings
            onOpenChanged: {
                if (open || !opened_here)
                    return
                opened_here = false
                if (root.window && root.window.general.settings_visible)
                    focus_field()
            }
            onChoose_clicked: {
                opened_here = !open
                root.toggle_voice_list()
            }
            onTab_pressed: (backward) => root.voice_tab(backward)
        }
    }

    Loader {
        objectName: "voice_error_slot"
        x: 28
        width: root.block_width
        active: root.voice_error !== ""
        visible: active
        sourceComponent: ParagraphText {
            objectName: "VoiceSettingsErrorLine"
            width: root.block_width
            height: preferred_height
            text: RuntimeTextBridge.translate(root.voice_error, RuntimeTextBridge.revision)
            font_size: 12
            color: Theme.danger
            wrap: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Item {
        objectName: "KeyStorageFootnote"
        x: 28
        width: root.block_width
        height: Math.max(footnote_text.preferred_height, 14) + 16

        VectorPath {
            objectName: "footnote_icon"
            x: 0
            y: 16 + (Math.max(footnote_text.preferred_height, 14) - 14) / 2
            width: 14
            height: 14
            path: IconPaths.shield
            stroke_color: Theme.text_muted
        }

        ParagraphText {
            id: footnote_text
            objectName: "key_storage_note"
            x: 22
            y: 16
            width: parent.width - 22
            height: preferred_height
            text: root.window && root.window.general.windows_platform
                  ? UiText.pick("在此保存的密钥由 Windows DPAPI 加密，不会写入 settings.toml。",
                                "Keys saved here are encrypted with Windows DPAPI, never written to settings.toml.")
                  : UiText.pick("在此保存的密钥写入本机私有文件（权限 0600），不会写入 settings.toml。",
                                "Keys saved here go to a private local file (mode 0600), never settings.toml.")
            font_size: 12
            color: Theme.text_muted
            wrap: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
