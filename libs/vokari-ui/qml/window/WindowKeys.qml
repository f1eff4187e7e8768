import QtQuick
import Vokari.Ui

// The main window's keyboard: the four picker key handlers (arrows move the highlight, Return or
// Space commit, Escape closes), the window-wide Control+Return that starts or stops a session even
// while a text field has the focus, and the Escape shortcut that closes the top-most dialog.
// Which handler holds the focus is decided by the window's change handlers.
Item {
    id: root

    property var window: null

    readonly property alias service_picker_keys: service_keys
    readonly property alias language_picker_keys: language_keys
    readonly property alias device_picker_keys: device_keys
    readonly property alias voice_picker_keys: voice_keys
    readonly property alias window_key_handler: window_keys
    readonly property alias escape_shortcut: escape_keys

    width: 0
    height: 0

    function is_up(event) { return event.key === Qt.Key_Up }
    function is_down(event) { return event.key === Qt.Key_Down }
    function is_commit(event) {
        return event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
    }

    // The service picker steps through Qwen, Doubao, Gemini, OpenAI and the settings row.
    function service_key(event) {
        const w = root.window
        if (event.key === Qt.Key_Escape) {
            w.service_picker_open = false
        } else if (is_up(event) || is_down(event)) {
            w.move_service_highlight(is_down(event) ? 1 : -1)
        } else if (is_commit(event)) {
            const h = w.service_picker_highlight
            if (h === WindowEnums.Settings) {
                w.settings_page = 0
                w.settings_visible = true
                w.service_picker_open = false
            } else if (h !== WindowEnums.Unset) {
                w.select_translation_service(h)
                w.service_picker_open = false
            }
        } else {
            return false
        }
        return true
    }

    function language_key(event) {
        const w = root.window
        if (event.key === Qt.Key_Escape)
            w.language_picker_open = false
        else if (is_up(event) || is_down(event))
            w.move_language_highlight(is_down(event) ? 1 : -1)
        else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)
            w.move_language_highlight((event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier)) ? -1 : 1)
        else if (is_commit(event))
            w.choose_language(w.language_picker_highlight)
        else
            return false
        return true
    }

    function device_key(event) {
        const w = root.window
        if (event.key === Qt.Key_Escape) {
            w.device_picker_open = false
        } else if (is_up(event) || is_down(event)) {
            w.device_picker_highlight = WindowLogic.cyclic_highlight(w.device_picker_highlight, is_down(event) ? 1 : -1,
                                                                     WindowLogic.list_count(w.device_picker_rows),
                                                                     w.device_picker_highlight)
        } else if (is_commit(event)) {
            w.choose_device(w.device_picker_highlight)
        } else {
            return false
        }
        return true
    }

    function voice_key(event) {
        const w = root.window
        if (event.key === Qt.Key_Escape) {
            w.voice_picker_open = false
        } else if (is_up(event) || is_down(event)) {
            w.voice_picker_highlight = WindowLogic.cyclic_highlight(w.voice_picker_highlight, is_down(event) ? 1 : -1,
                                                                    WindowLogic.list_count(w.voice_picker_options), 0)
            w.scroll_voice_row_into_view()
        } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
            w.voice_picker_in_settings = false
            w.voice_picker_open = false
            w.tab_backward = event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) !== 0
            w.voice_picker_tab_count = WindowLogic.saturating_increment(w.voice_picker_tab_count)
        } else if (is_commit(event)) {
            w.choose_list_row(w.voice_picker_highlight)
        } else {
            return false
        }
        return true
    }

    // The dialogs, overlays and busy states during which Control+Return must not act.
    readonly property bool start_shortcut_blocked: {
        const w = root.window
        if (!w)
            return true
        return !w.live_screen_mode || w.update_available || w.update_required || w.session_error_dialog_open
            || w.settings_visible || w.first_run_wizard_open || w.sign_in_dialog_open || w.sign_in_prompt
            || w.hifi_guide_visible || w.monitor_volume_dragging || w.low_balance || w.driver_install_prompt_open
            || w.setup_popover_open || w.route_dropdown_open || w.cable_installing || w.voice_query_flag_b
            || w.postpaid_voice_confirm_visible
    }

    function start_or_stop() {
        const w = root.window
        switch (WindowLogic.start_stop_action(w.session_mode, w.audio_preparing, w.session_active, w.live_routes_ready,
                                              w.service_ready)) {
        case WindowEnums.Toggle:
            w.toggle_translation()
            break
        case WindowEnums.Stop:
            w.session_active = false
            w.session_error_text = ""
            w.stop_translation()
            break
        case WindowEnums.CheckDevices:
            w.session_error_text = UiText.pick("请检查音频设备", "Check audio devices")
            break
        case WindowEnums.RequestStart:
            w.request_start()
            break
        case WindowEnums.Start:
            w.session_active = true
            // Stored in Chinese whatever the interface language: the screens translate it.
            w.session_status_text = "正在连接"
            w.session_error_text = ""
            w.start_clicked()
            break
        }
    }

    readonly property var escape_state: {
        const w = root.window
        if (!w)
            return ({})
        return {
            update_available: w.update_available, update_required: w.update_required,
            session_error_dialog_open: w.session_error_dialog_open, sign_in_dialog_open: w.sign_in_dialog_open,
            sign_in_prompt: w.sign_in_prompt, postpaid_voice_confirm_visible: w.postpaid_voice_confirm_visible,
            voice_creation_flag_b: w.voice_creation_flag_b, reference_reading_active: w.reference_reading_active,
            voice_query_flag_b: w.voice_query_flag_b, monitor_volume_dragging: w.monitor_volume_dragging,
            settings_active_row: w.settings_active_row, auxiliary_dialog_open: w.auxiliary_dialog_open,
            low_balance: w.low_balance, driver_install_prompt_open: w.driver_install_prompt_open,
            voice_picker_open: w.voice_picker_open, device_picker_open: w.device_picker_open,
            language_picker_open: w.language_picker_open, service_picker_open: w.service_picker_open,
            settings_visible: w.settings_visible, hifi_guide_visible: w.hifi_guide_visible,
            route_dropdown_open: w.route_dropdown_open
        }
    }

    function close_top_most() {
        const w = root.window
        switch (WindowLogic.escape_target(escape_state)) {
        case WindowEnums.UpdateDialog: w.update_available = false; break
        case WindowEnums.SessionErrorDialog: w.session_error_dialog_open = false; break
        case WindowEnums.SignIn:
            if (w.login_method === 0)
                w.cancel_sign_in()
            else
                w.cancel_google_bind()
            w.sign_in_dialog_open = false
            w.login_method = 0
            break
        case WindowEnums.PostpaidVoiceConfirm: w.postpaid_voice_confirm_visible = false; break
        case WindowEnums.VoiceCreationDialog: w.voice_creation_flag_b = false; break
        case WindowEnums.ReferenceReading: w.reference_reading_active = false; break
        case WindowEnums.VoiceQuery: w.voice_query_flag_b = false; break
        case WindowEnums.MonitorVolume: w.monitor_volume_dragging = false; break
        case WindowEnums.SettingsRow: w.settings_active_row = -1; break
        case WindowEnums.AuxiliaryDialog: w.auxiliary_dialog_open = false; break
        case WindowEnums.LowBalance:
            w.low_balance = false
            w.key_dialog_key_text = ""
            break
        case WindowEnums.DriverInstallPrompt: w.driver_install_prompt_open = false; break
        case WindowEnums.VoicePicker: w.voice_picker_open = false; break
        case WindowEnums.DevicePicker: w.device_picker_open = false; break
        case WindowEnums.LanguagePicker: w.language_picker_open = false; break
        case WindowEnums.ServicePicker: w.service_picker_open = false; break
        case WindowEnums.SettingsWindow: w.settings_visible = false; break
        }
    }

    FocusScope {
        id: service_keys
        objectName: "service_picker_keys"
        enabled: root.window ? root.window.service_picker_open : false
        Keys.onPressed: (event) => event.accepted = root.service_key(event)
    }

    FocusScope {
        id: language_keys
        objectName: "language_picker_keys"
        enabled: root.window ? root.window.language_picker_open : false
        Keys.onPressed: (event) => event.accepted = root.language_key(event)
    }

    FocusScope {
        id: device_keys
        objectName: "device_picker_keys"
        enabled: root.window ? root.window.device_picker_open : false
        Keys.onPressed: (event) => event.accepted = root.device_key(event)
    }

    FocusScope {
        id: voice_keys
        objectName: "voice_picker_keys"
        enabled: root.window ? root.window.voice_picker_open : false
        Keys.onPressed: (event) => event.accepted = root.voice_key(event)
    }

    // Where the focus rests when no picker or dialog holds it.
    FocusScope {
        id: window_keys
        objectName: "window_key_handler"
        focus: true
    }

    // Control (or Meta) with Return reaches the window before any focused element: a shortcut is
    // matched before the key press is delivered, and text fields do not claim Control+Return.
    Shortcut {
        objectName: "start_stop_shortcut"
        context: Qt.WindowShortcut
        enabled: !root.start_shortcut_blocked
        sequences: ["Ctrl+Return", "Ctrl+Enter", "Meta+Return", "Meta+Enter", "Ctrl+Shift+Return", "Ctrl+Shift+Enter",
            "Meta+Shift+Return", "Meta+Shift+Enter", "Ctrl+Alt+Return", "Ctrl+Alt+Enter", "Meta+Alt+Return",
            "Meta+Alt+Enter", "Ctrl+Meta+Return", "Ctrl+Meta+Enter"]
        onActivated: root.start_or_stop()
    }

    Shortcut {
        id: escape_keys
        objectName: "escape_shortcut"
        context: Qt.WindowShortcut
        enabled: WindowLogic.escape_enabled(root.escape_state)
        sequences: ["Escape"]
        onActivated: root.close_top_most()
    }
}
