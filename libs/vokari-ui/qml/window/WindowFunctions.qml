pragma Singleton
import QtQuick
import Vokari.Ui

// The actions that several screens share, each on the main window `win` (its state groups and
// callbacks), doing nothing when a guard fails, and the language lists' scrolling.
// The main window wraps them as its own functions (`function cancel_audio_preparation() { ... }`).
QtObject {
    // The shared actions live in C++ (WindowActions); these keep the screens' calls as they were.
    function toggle_translation(win) { WindowActions.toggle_translation(win) }
    function show_session_phase(win, phase) { WindowActions.show_session_phase(win, phase) }
    function request_start(win) { WindowActions.request_start(win) }
    function choose_service_mode(win, managed) { WindowActions.choose_service_mode(win, managed) }
    function configure_api_key(win) { WindowActions.configure_api_key(win) }
    function open_hifi_guide(win, entry_mode) { WindowActions.open_hifi_guide(win, entry_mode) }
    function cancel_audio_preparation(win) { WindowActions.cancel_audio_preparation(win) }
    function select_translation_service(win, index) { WindowActions.select_translation_service(win, index) }
    function open_device_picker(win, input, role) { WindowActions.open_device_picker(win, input, role) }
    function start_cable_detection(win) { WindowActions.start_cable_detection(win) }
    function offer_setup_tips(win) { WindowActions.offer_setup_tips(win) }

    // Keeps the selected row of the language list (rows of 40 px) in view, 14 px clear of the
    // bottom edge.
    function scroll_row_into_view(win) {
        const top = win.devices.language_picker_selected_row * 40
        const y = win.devices.language_list_scroll_y
        const h = win.devices.language_list_viewport_height
        if (top < -y)
            win.devices.language_list_scroll_y = -top
        else if (top + 40 > (h - 14) - y)
            win.devices.language_list_scroll_y = Math.min(h - 14 - top - 40, 0)
    }

    // The same for the catalogue list, whose rows have their own offsets, 55 px rows in 520 px.
    function scroll_row_into_view_measured(win) {
        if (!win.devices.language_catalogue_mode)
            return
        const offsets = win.devices.language_row_offsets
        const row = win.devices.language_picker_selected_row
        const top = offsets && row >= 0 && row < offsets.length ? offsets[row] : 0
        const y = win.devices.language_list_scroll_y
        if (top < -y)
            win.devices.language_list_scroll_y = -top
        else if (top + 55 > 520 - y)
            win.devices.language_list_scroll_y = Math.min(520 - top - 55, 0)
    }
}
