import QtQuick
import Vokari.Ui

// The main window's keyboard rules. The window's key scopes hand their key presses to
// handle_key(scope, event): the pickers move their highlight with the arrows, commit with Return
// or Space and close with Escape; a key a rule does not use passes on. Control (or Meta) with
// Return starts or stops the session from anywhere in the window, and Escape closes the top-most
// dialog or overlay.
QtObject {
    id: rules

    required property MainWindowInterface window
    readonly property MainWindowInterface w: window

    function is_up(event) { return event.key === Qt.Key_Up }
    function is_down(event) { return event.key === Qt.Key_Down }
    function is_tab(event) { return event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab }
    function is_commit(event) {
        return event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
    }
    function backward(event) {
        return event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) !== 0
    }
    function service_key(event) {
        if (event.key === Qt.Key_Escape) {
            w.navigation.close(WindowEnums.ServicePicker)
        } else if (is_up(event) || is_down(event)) {
            w.service_keys.move_service_highlight(is_down(event))
        } else if (is_commit(event)) {
            const h = w.service_page.service_picker_highlight
            if (h === WindowEnums.Settings) {
                w.navigation.open_settings(WindowEnums.ServicePage)
                w.navigation.close(WindowEnums.ServicePicker)
            } else if (h !== WindowEnums.Unset) {
                w.service_keys.select_translation_service(h)
                w.navigation.close(WindowEnums.ServicePicker)
            }
        } else {
            return false
        }
        return true
    }

    function language_key(event) {
        if (event.key === Qt.Key_Escape)
            w.devices_controller.close_language_picker()
        else if (is_up(event) || is_down(event))
            w.devices_controller.move_language_highlight(is_down(event) ? 1 : -1)
        else if (is_tab(event))
            w.devices_controller.move_language_highlight(backward(event) ? -1 : 1)
        else if (is_commit(event))
            w.devices_controller.choose_language(w.devices.language_picker_selected_row)
        else
            return false
        return true
    }

    function device_key(event) {
        return w.devices_controller.device_key(event.key)
    }

    function voice_key(event) {
        return w.devices_controller.voice_list_key(event.key, backward(event))
    }

    function handle_key(scope, event) {
        if (!w) {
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

    // The dialogs, overlays and busy states during which Control+Return must not act.
    readonly property bool start_shortcut_blocked: !w || !w.navigation.start_key_enabled

    function start_or_stop() {
        if (w)
            w.session_controller.start_or_stop()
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

    readonly property bool escape_enabled: !!w && w.navigation.escape_enabled

    // Closes exactly one thing: the first that applies. The order is the window's own, not the
    // layers' stacking (the stopped notice before the sign-in screen above it, the postpaid
    // question before the voice pages and dialogs above it, the settings row before the dialogs
    // over the settings, the voice list before the device pickers beneath it), so it stays one
    // explicit list. The client update dialog, topmost and first, takes Escape in its popup; the
    // other dialog popups, which hold the window's shortcuts while they are up, hand it here.
    function run_escape() {
        if (w)
            w.navigation.escape()
    }
}
