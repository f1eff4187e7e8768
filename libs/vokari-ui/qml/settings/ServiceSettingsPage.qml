import QtQuick
import Vokari.Ui

// The translation service page: the meeting languages (Qwen's four route languages, or the
// sentence of the pair for the other services), the four services as cards, and the chosen
// service's settings: its personal key, the Qwen workspace, the key guide and the voice. Every
// value comes from the window; every choice goes back through its callbacks.
SettingsPageFrame {
    id: root

    required property MainWindowInterface window
    // Tab out of the voice field goes back to the window's fixed element.
    signal refocus_requested()
    // Its voice field opens the voice list, which drops from the field.
    signal voice_list_opening(Item field)

    readonly property bool signed_in: window ? window.account.signed_in : false
    readonly property int service: window ? window.service_page.service_provider : -1
    readonly property bool qwen_routes: window ? window.devices.slot_languages_active : false
    readonly property bool voice_service: service === WindowEnums.Doubao || service === WindowEnums.Qwen
    readonly property string voice_error: window ? window.voices.voice_settings_error : ""

    // The language fields of the other services: the catalogue once the application listed it,
    // else the fixed Chinese-English pair. One field's panel is open at a time (-1 none).
    property int open_language_field: -1
    readonly property bool catalogue_ready: !!window && window.devices.language_catalogue_mode && !!languages && languages.count > 0
    readonly property LanguageRowModel languages: window ? window.devices_controller.language_rows : null
    readonly property int languages_revision: languages ? languages.revision : 0
    readonly property int pair_index: window ? window.devices.language_pair_index : 0
    readonly property string chinese_label: window ? window.devices.chinese_language_label : ""
    readonly property string english_label: window ? window.devices.english_language_label : ""
    // The sides' languages in the sentence's language; reading the revision follows a row renamed in place.
    readonly property bool english_names: window ? window.shell.english_ui : false
    readonly property string speak_language_name: languages_revision >= 0 && languages ? languages.name(window.devices.source_language_row, english_names) : ""
    readonly property string listen_language_name: languages_revision >= 0 && languages ? languages.name(window.devices.target_language_row, english_names) : ""
    // What each side speaks and hears, under the language fields.
    readonly property string route_sentence: ServicePageLogic.route_sentence(
        catalogue_ready, speak_language_name, listen_language_name, english_names, pair_index, UiText.english)
    readonly property string model_note: service === WindowEnums.Doubao ? UiText.pick("需要其他语言请选择其他模型", "Choose another model if you need other languages.") : ""

    onQwen_routesChanged: open_language_field = -1

    // Escape closes an open language panel and leaves the settings window up; the voice list,
    // drawn over the page, goes first while it is open.
    readonly property bool escape_held: open_language_field >= 0 && !(window && window.devices.list_overlay_open)
    Shortcut {
        objectName: "language_panel_escape"
        context: Qt.WindowShortcut
        enabled: root.escape_held
        sequences: ["Escape"]
        onActivated: root.open_language_field = -1
    }

    // The source side is the user's language, the target side the others'. Without a catalogue a row is the pair:
    // the user's row 0 is Chinese, the others' row 0 means the user speaks English. The window
    // stores the direction and reports it; the page never shows a pair as chosen on its own.
    function choose_language(side, row) {
        open_language_field = -1
        if (!window)
            return
        if (catalogue_ready) {
            window.devices_controller.choose_direction_language(side, row)
            return
        }
        const pair = side === WindowEnums.SourceSide ? row : (row === 0 ? 1 : 0)
        if (pair !== pair_index)
            window.devices_controller.choose_language_pair(pair)
    }
    // The name a field shows for its row; reading the revision makes it follow a row renamed in place.
    function language_name(row) {
        return languages_revision >= 0 && languages ? languages.name(row, UiText.english) : ""
    }
    function toggle_language_field(side) {
        open_language_field = open_language_field === side ? -1 : side
    }

    // Shift+Tab from the voice field: the key button with Doubao, the workspace with Qwen. Otherwise
    // Tab and Shift+Tab go on along the window's own order, as from any control of a page (Tab
    // through the window's end, so that Shift+Tab from the close button retraces it).
    function voice_tab(backward) {
        if (!window)
            return
        if (backward && signed_in && service === WindowEnums.Doubao) {
            key_row.focus_key_button()
        } else if (backward && workspace_slot.item) {
            (workspace_slot.item as QwenWorkspaceSettingRow).focus_input()
        } else {
            const next = focused_control ? focused_control.nextItemInFocusChain(!backward) : null
            if (next)
                next.forceActiveFocus(backward ? Qt.BacktabFocusReason : Qt.TabFocusReason)
            else
                refocus_requested()
        }
    }
    function toggle_voice_list() {
        if (!window)
            return
        const field = voice_slot.item as DeviceChoiceRow
        if (field && !window.devices.list_overlay_open)
            voice_list_opening(field.box)
        window.devices_controller.toggle_settings_voice_list(WindowEnums.InSettings)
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
        objectName: "speak_field_slot"
        x: 28
        width: root.block_width
        active: !root.qwen_routes
        visible: active
        sourceComponent: RouteLanguageField {
            objectName: "SpeakLanguageField"
            title: UiText.pick("我说", "I speak")
            hint: UiText.pick("你讲话用的语言", "The language you speak")
            options: root.catalogue_ready ? root.languages : null
            side: WindowEnums.SourceSide
            current_index: !root.window ? 0 : root.catalogue_ready ? root.window.devices.source_language_row : (root.pair_index !== WindowEnums.ChineseToEnglish ? 1 : 0)
            value_text: !root.window ? "" : root.catalogue_ready ? root.language_name(root.window.devices.source_language_row)
                        : root.pair_index !== WindowEnums.ChineseToEnglish ? root.english_label : root.chinese_label
            open: root.open_language_field === 0
            enabled: !root.window || !root.window.session.session_active
            note: root.model_note
            chinese_option: root.chinese_label
            english_option: root.english_label
            onOption_chosen: (index) => root.choose_language(0, index)
            onToggle_requested: root.toggle_language_field(0)
        }
    }

    Loader {
        objectName: "listen_field_slot"
        x: 28
        width: root.block_width
        active: !root.qwen_routes
        visible: active
        sourceComponent: RouteLanguageField {
            objectName: "ListenLanguageField"
            title: UiText.pick("对方说", "They speak")
            hint: UiText.pick("会议里其他人讲话用的语言", "The language others speak in the meeting")
            options: root.catalogue_ready ? root.languages : null
            side: WindowEnums.TargetSide
            current_index: !root.window ? 0 : root.catalogue_ready ? root.window.devices.target_language_row : (root.pair_index === WindowEnums.ChineseToEnglish ? 1 : 0)
            value_text: !root.window ? "" : root.catalogue_ready ? root.language_name(root.window.devices.target_language_row)
                        : root.pair_index !== WindowEnums.ChineseToEnglish ? root.chinese_label : root.english_label
            open: root.open_language_field === 1
            enabled: !root.window || !root.window.session.session_active
            note: root.model_note
            chinese_option: root.chinese_label
            english_option: root.english_label
            onOption_chosen: (index) => root.choose_language(1, index)
            onToggle_requested: root.toggle_language_field(1)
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
            sentence: root.route_sentence
        }
    }

    SettingsSection {
        objectName: "TranslationServiceHeading"
        x: 28
        width: root.block_width
        title: UiText.pick("翻译服务", "Translation service")
    }

    // 4 px above the note, 12 below it: the heading's own band keeps it 12 px under the title
    // (35 px above it left a 43 px gap that read as a missing row).
    Item {
        objectName: "PersonalApiNote"
        x: 28
        width: root.block_width
        height: note_text.text === "" ? 23 : note_text.preferred_height + 16

        ParagraphText {
            id: note_text
            objectName: "personal_api_note"
            visible: text !== ""
            x: 0
            y: 4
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
        model: root.signed_in && root.window ? root.window.service_keys.service_rows : null
        delegate: ServiceCard {
            required property int index
            required property int service
            required available
            required key_configured
            x: 28
            width: root.block_width
            window: root.window
            service_index: service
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
        account: root.window ? root.window.account : null
        service_page: root.window ? root.window.service_page : null
        session: root.window ? root.window.session : null
        keys: root.window ? root.window.service_keys : null
    }

    Loader {
        id: workspace_slot
        objectName: "workspace_slot"
        x: 28
        width: root.block_width
        active: root.signed_in && root.service === WindowEnums.Qwen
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
            readonly property bool qwen: root.service !== WindowEnums.Doubao
            readonly property bool clone_mode: !root.window ? false
                : qwen ? root.window.voices.qwen_realtime_clone_selected : root.window.voices.doubao_realtime_clone_selected
            // The list was opened from here: when it closes the focus comes back.
            property bool opened_here: false
            enabled: !root.window || !root.window.session.session_active
            label: UiText.pick("翻译音色", "Voice")
            description: clone_mode ? UiText.pick("按每路输入实时克隆说话人音色，无需预先创建",
                                                  "Clone each input speaker in real time; no pre-created voice is needed")
                                    : UiText.pick("切换后请重新开始翻译；两路译声使用同一音色",
                                                  "Restart translation after switching; both directions share one voice")
            value: !root.window ? ""
                : qwen ? root.window.voices.qwen_voice_text : root.window.voices.doubao_voice_text
            open: !!root.window && root.window.devices.list_overlay_open
                  && root.window.devices.list_overlay_kind === WindowEnums.InSettings
            onOpenChanged: {
                if (open || !opened_here)
                    return
                opened_here = false
                if (root.window && root.window.settings.settings_visible)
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
            text: PlatformInfo.key_protection === PlatformInfo.UserKeyFile
                  ? UiText.pick("在此保存的密钥用只有当前用户可读的密钥文件加密（AES-256-GCM），不会写入 settings.toml。",
                                "Keys saved here are encrypted (AES-256-GCM) with a key file only this user can read, never written to settings.toml.")
                  : root.window && root.window.shell.windows_platform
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
