import QtQuick
import Vokari.Ui

// The main window's keyboard rules. The window's key scopes hand their key presses to
// handle_key(scope, event): the pickers move their highlight with the arrows, commit with Return
// or Space and close with Escape; a key a rule does not use passes on. Control (or Meta) with
// Return starts or stops the session from anywhere in the window, and Escape closes the top-most
// dialog or overlay.
QtObject {
    id: rules

    property MainWindowInterface window: null
    function is_up(event) { return event.key === Qt.Key_Up }
    function is_down(event) { return event.key === Qt.Key_Down }
    function is_tab(event) { return event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab }
    function is_commit(event) {
        return event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
    }
    function backward(event) {
        return event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) !== 0
    }
    // Calls a window function that a screen group provides, when it is there.
    function call(name, arg) {
        if (typeof window[name] === "function")
            window[name](arg)
    }

    function service_key(event) {
        if (event.key === Qt.Key_Escape) {
            window.general.service_picker_open = false
        } else if (is_up(event) || is_down(event)) {
            window.move_service_highlight(is_down(event))
        } else if (is_commit(event)) {
            const h = window.account.service_picker_highlight
            if (h === WindowEnums.Settings) {
                window.general.settings_page = WindowEnums.ServicePage
                window.general.settings_visible = true
                window.general.service_picker_open = false
            } else if (h !== WindowEnums.Unset) {
                WindowFunctions.select_translation_service(window, h)
                window.general.service_picker_open = false
            }
        } else {
            return false
        }
        return true
    }

    function language_key(event) {
        if (event.key === Qt.Key_Escape)
            window.general.language_picker_open = false
        else if (is_up(event) || is_down(event))
            window.move_language_highlight(is_down(event) ? 1 : -1)
        else if (is_tab(event))
            window.move_language_highlight(backward(event) ? -1 : 1)
        else if (is_commit(event))
            call("choose_language", window.devices.language_picker_selected_row)
        else
            return false
        return true
    }

    function device_key(event) {
        if (event.key === Qt.Key_Escape) {
            window.general.device_picker_open = false
        } else if (is_up(event) || is_down(event)) {
            const n = WindowLogic.list_count(window.devices.device_picker_rows)
            if (n > 0)
                window.devices.device_picker_highlight = WindowMath.wrap_row(n, is_down(event) ? 1 : -1, window.devices.device_picker_highlight)
        } else if (is_commit(event)) {
            call("choose_device", window.devices.device_picker_highlight)
        } else {
            return false
        }
        return true
    }

    function voice_key(event) {
        if (event.key === Qt.Key_Escape) {
            window.general.list_overlay_open = false
        } else if (is_up(event) || is_down(event)) {
            const n = WindowLogic.list_count(window.devices.list_overlay_rows)
            window.devices.list_overlay_highlight = n > 0 ? WindowMath.wrap_row(n, is_down(event) ? 1 : -1, window.devices.list_overlay_highlight) : 0
            window.scroll_list_overlay_row_into_view()
        } else if (is_tab(event)) {
            window.devices.list_overlay_from_settings = false
            window.general.list_overlay_open = false
            window.general.tab_backward = backward(event)
            window.devices.list_overlay_tab_count = WindowLogic.saturating_increment(window.devices.list_overlay_tab_count)
        } else if (is_commit(event)) {
            call("choose_list_row", window.devices.list_overlay_highlight)
        } else {
            return false
        }
        return true
    }

    function handle_key(scope, event) {
        if (!window) {
            event.accepted = false
            return
        }
        switch (scope) {
        case "service": event.accepted = service_key(event); break
        case "language": event.accepted = language_key(event); break
        case "device": event.accepted = device_key(event); break
        case "list": event.accepted = voice_key(event); break
        // Control+Return is the shortcut's below; nothing else is the window's.
        default: event.accepted = false
        }
    }

    // The dialogs, overlays and busy states during which Control+Return must not act. Where the
    // screens name one thing twice (the ear-monitor panel and its volume drag, the meeting-app
    // example and its popover, the route menus), either name blocks.
    readonly property bool start_shortcut_blocked: !window || !window.general.region_picker_enabled || window.general.update_available
        || window.general.update_required || window.session.session_stopped_visible || window.general.settings_visible || window.setup.first_run_wizard_open
        || window.account.sign_in_dialog_open || window.general.sign_in_required || window.setup.hifi_guide_open || window.devices.monitor_volume_dragging
        || window.general.ear_monitor_panel_open || window.account.low_balance || window.devices.driver_install_dialog_open || window.setup.setup_popover_open
        || window.general.meeting_app_example_open || window.devices.route_dropdown_open || window.devices.language_picker_state || window.devices.cable_installing
        || window.general.voice_library_open || window.general.postpaid_voice_confirm_visible || window.general.language_picker_open || window.general.device_picker_open
        || window.general.delete_record_dialog_open

    function start_or_stop() {
        switch (WindowLogic.start_stop_action(window.session.session_mode, window.session.audio_preparing, window.session.session_active,
                                              window.session.live_routes_ready, window.session.service_ready)) {
        case WindowEnums.Toggle:
            WindowFunctions.toggle_translation(window)
            break
        case WindowEnums.Stop:
            window.session.session_active = false
            window.session.session_error_text = ""
            window.stop_translation()
            break
        case WindowEnums.CheckDevices:
            window.session.session_error_text = UiText.pick("请检查音频设备", "Check audio devices")
            break
        case WindowEnums.RequestStart:
            WindowFunctions.request_start(window)
            break
        case WindowEnums.Start:
            window.session.session_active = true
            WindowFunctions.show_session_phase(window, WindowEnums.Connecting)
            window.session.session_error_text = ""
            window.start_clicked()
            break
        }
    }

    // A shortcut is matched before the key press reaches the focused element, and text fields do
    // not claim Control+Return, so this acts even while one has the focus; plain Return goes on.
    property Shortcut start_stop_shortcut: Shortcut {
        objectName: "start_stop_shortcut"
        context: Qt.WindowShortcut
        enabled: !rules.start_shortcut_blocked
        sequences: ["Ctrl+Return", "Ctrl+Enter", "Meta+Return", "Meta+Enter", "Ctrl+Shift+Return",
            "Ctrl+Shift+Enter", "Meta+Shift+Return", "Meta+Shift+Enter", "Ctrl+Alt+Return", "Ctrl+Alt+Enter",
            "Meta+Alt+Return", "Meta+Alt+Enter", "Ctrl+Meta+Return", "Ctrl+Meta+Enter"]
        onActivated: rules.start_or_stop()
    }

    readonly property var escape_state: !window ? ({}) : {
        update_available: window.general.update_available, update_required: window.general.update_required,
        session_stopped_visible: window.session.session_stopped_visible, sign_in_dialog_open: window.account.sign_in_dialog_open,
        sign_in_required: window.general.sign_in_required, postpaid_voice_confirm_visible: window.general.postpaid_voice_confirm_visible,
        voice_training_open: window.general.voice_training_open, reference_reading_active: window.general.reference_reading_active,
        voice_library_open: window.general.voice_library_open,
        monitor_volume_dragging: window.devices.monitor_volume_dragging || window.general.ear_monitor_panel_open,
        settings_active_row: Math.max(window.general.settings_active_row, window.general.pending_page_index),
        delete_record_dialog_open: window.general.delete_record_dialog_open,
        low_balance: window.account.low_balance, driver_install_dialog_open: window.devices.driver_install_dialog_open,
        list_overlay_open: window.general.list_overlay_open, device_picker_open: window.general.device_picker_open,
        language_picker_open: window.general.language_picker_open, service_picker_open: window.general.service_picker_open,
        settings_visible: window.general.settings_visible, hifi_guide_open: window.setup.hifi_guide_open,
        route_dropdown_open: window.devices.route_dropdown_open || window.devices.language_picker_state
    }
    readonly property bool escape_enabled: WindowLogic.escape_enabled(escape_state)

    // Closes exactly one thing: the first that applies.
    function run_escape() {
        switch (WindowLogic.escape_target(escape_state)) {
        case WindowEnums.UpdateDialog: window.general.update_available = false; break
        case WindowEnums.SessionErrorDialog: window.session.session_stopped_visible = false; break
        case WindowEnums.SignIn:
            if (window.account.login_method === WindowEnums.AnyMethod)
                window.cancel_sign_in()
            else
                window.cancel_google_bind()
            window.account.sign_in_dialog_open = false
            window.account.login_method = WindowEnums.AnyMethod
            break
        case WindowEnums.PostpaidVoiceConfirm: window.general.postpaid_voice_confirm_visible = false; break
        case WindowEnums.VoiceCreationDialog: window.general.voice_training_open = false; break
        case WindowEnums.ReferenceReading:
            // A held or running take is not dropped by a key press: the page asks first, and
            // Escape on that question answers it by keeping the take.
            if (window.voices.reference_leave_asked)
                window.voices.reference_leave_asked = false
            else if (window.voices.reference_capture_open || window.voices.reference_clip_held)
                window.voices.reference_leave_asked = true
            else
                window.general.reference_reading_active = false
            break
        case WindowEnums.VoiceQuery: window.general.voice_library_open = false; break
        case WindowEnums.MonitorVolume:
            window.devices.monitor_volume_dragging = false
            window.general.ear_monitor_panel_open = false
            break
        case WindowEnums.SettingsRow:
            window.general.settings_active_row = -1
            window.general.pending_page_index = -1
            break
        case WindowEnums.AuxiliaryDialog: window.general.delete_record_dialog_open = false; break
        case WindowEnums.LowBalance:
            window.account.low_balance = false
            window.account.api_key_input = ""
            break
        case WindowEnums.DriverInstallPrompt: window.devices.driver_install_dialog_open = false; break
        case WindowEnums.VoicePicker: window.general.list_overlay_open = false; break
        case WindowEnums.DevicePicker: window.general.device_picker_open = false; break
        case WindowEnums.LanguagePicker: window.general.language_picker_open = false; break
        case WindowEnums.ServicePicker: window.general.service_picker_open = false; break
        case WindowEnums.SettingsWindow: window.general.settings_visible = false; break
        }
    }
}
