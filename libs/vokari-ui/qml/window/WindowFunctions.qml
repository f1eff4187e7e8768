pragma Singleton
import QtQuick
import Vokari.Ui

// The actions that several screens share, written once: each works on the main window `win`
// (its root properties and callbacks) and does nothing when a guard fails. The main window
// wraps them as its own functions (`function toggle_translation() { WindowFunctions.toggle_translation(root) }`).
QtObject {
    readonly property int int_max: 2147483647

    // The window compares ints with numbers within 1e-6.
    function same(a, b) {
        return Math.abs(a - b) < 1e-6
    }

    function venue_mode(win) {
        return same(win.session.session_mode, 2)
    }

    // The primary start/stop action of a translation.
    function toggle_translation(win) {
        if (win.session.audio_preparing) {
            cancel_audio_preparation(win)
            win.stop_translation()
            return
        }
        if (win.session.start_pending || win.setup.hifi_guide_open)
            return
        win.general.service_picker_open = false
        win.general.region_picker_open = false
        win.general.language_picker_open = false
        win.general.device_picker_open = false
        win.general.list_overlay_open = false
        if (venue_mode(win)) {
            if (win.general.venue_live) {
                win.stop_venue()
                return
            }
            if (!win.account.signed_in)
                return
            if (win.session.service_ready)
                win.start_venue()
            else
                request_start(win)
            return
        }
        if (win.session.session_active) {
            win.session.session_active = false
            win.session.session_error_text = ""
            win.stop_translation()
            return
        }
        if (!win.session.service_ready) {
            request_start(win)
            return
        }
        win.session.session_active = true
        show_session_phase(win, WindowEnums.Connecting)
        win.session.session_error_text = ""
        win.start_clicked()
    }

    // Moves the meeting translation to `phase` and shows its status line (stored in Chinese in
    // either interface language: the status line goes through the run-time text bridge).
    function show_session_phase(win, phase) {
        win.session.session_phase = phase
        win.session.session_status_text = WindowLogic.session_phase_text(phase, win.general.english_ui)
    }

    // The answer to a start that may not proceed yet: sign-in, or the API key dialog.
    function request_start(win) {
        if (!win.account.signed_in) {
            win.account.login_method = WindowEnums.AnyMethod
            win.account.sign_in_dialog_open = true
            win.load_sign_in_options()
            return
        }
        win.account.service_notice_for_venue = venue_mode(win)
        win.account.key_dialog_venue = venue_mode(win)
        win.account.key_dialog_workspace_text = win.account.workspace_id_text
        win.account.low_balance = true
    }

    // The console's billing switch: the managed service (true) or the user's own keys.
    function choose_service_mode(win, managed) {
        if (!win.account.signed_in || win.session.session_active || win.general.venue_live)
            return
        win.general.service_picker_open = false
        win.set_service_mode(managed)
    }

    // The missing-key notice: the settings window on its service page, the key dialog above it.
    function configure_api_key(win) {
        if (!win.account.api_key_missing || win.account.google_sign_in_pending || win.session.session_active
                || win.general.venue_live)
            return
        win.general.settings_page = WindowEnums.ServicePage
        request_start(win)
        win.general.settings_visible = true
    }

    function open_hifi_guide(win, entry_mode) {
        if (!win.general.windows_platform)
            return
        win.setup.hifi_guide_entry = entry_mode
        win.setup.hifi_guide_step = win.setup.hifi_cable_absent ? 0 : 1
        win.general.device_picker_open = false
        win.general.list_overlay_open = false
        win.setup.hifi_guide_open = true
    }

    // Abandons a running audio preparation: its result will carry an old sequence number.
    function cancel_audio_preparation(win) {
        if (!win.session.audio_preparing && !win.session.audio_retry_pending)
            return
        if (win.session.audio_prepare_seq < int_max)
            win.session.audio_prepare_seq = win.session.audio_prepare_seq + 1
        win.session.audio_preparing = false
        win.session.audio_retry_pending = false
        if (!win.setup.audio_setup_running)
            win.session.start_pending = false
    }

    function select_translation_service(win, index) {
        if (!(index >= 0 && index <= 3))
            return
        const rows = win.account.service_selectable_rows
        if (!rows || index >= rows.length || !rows[index])
            return
        if (win.session.session_active || win.general.venue_live || !win.account.signed_in)
            return
        if (win.account.service_picker_for_venue) {
            win.save_venue_settings(2, index)
        } else {
            win.account.service_provider = index
            win.set_service_provider(index)
        }
        win.general.service_picker_open = false
    }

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

    // Opens the audio device picker for a role (1 to 6), or closes it when that role is already
    // open; asks the application to refresh the device lists and gives the picker the keyboard.
    function open_device_picker(win, input, role) {
        if (venue_mode(win) && win.general.venue_live)
            return
        if (role > 4 && (win.session.session_active || win.general.venue_live || win.session.start_pending))
            return
        win.devices.device_picker_venue = venue_mode(win)
        if (win.general.device_picker_open && win.devices.device_picker_has_role && same(win.devices.device_picker_role, role)) {
            win.general.device_picker_open = false
            return
        }
        win.general.device_picker_capture = input
        win.devices.device_picker_output_list = role < 5 && !input
        win.devices.device_picker_has_role = true
        win.devices.device_picker_role = role
        if (win.devices.device_picker_venue)
            win.refresh_venue_devices()
        else
            win.refresh_audio_devices()
        win.general.device_picker_open = true
        win.devices.device_picker_highlight = win.devices.device_picker_selected_row
        win.devices.device_picker_scroll_y = 0
        // The picker's key scope, where the window has one.
        if (win.device_picker_keys)
            win.device_picker_keys.forceActiveFocus(Qt.OtherFocusReason)
    }
}
