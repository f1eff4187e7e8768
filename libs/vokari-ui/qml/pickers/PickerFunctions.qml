pragma Singleton
import QtQuick
import Vokari.Ui

// The root functions of the language and device pickers: opening, keeping the highlight in view
// and committing a choice. The window wraps each as its own function. A refused call is silent
// and leaves everything as it was. It is the one QML singleton of the module that imports the
// module (for its C++ helpers): a second one would be loaded with it and wait on it.
QtObject {
    function count(list) {
        return WindowLogic.list_count(list)
    }

    // Opens the picker on a side of the direction (0 source, 1 target), or closes it when that side
    // is already shown.
    function open_language_picker(win, side) {
        const venue = win.session.session_mode === WindowEnums.Venue
        if (!venue && win.devices.slot_languages_active)
            return
        if (win.general.session_busy)
            return
        if (venue && side === 0 && count(win.general.venue_language_options) < 2)
            return
        win.devices.language_picker_slot_mode = false
        win.devices.language_picker_venue = venue
        if (win.general.language_picker_open && win.devices.language_picker_side === side) {
            win.general.language_picker_open = false
            return
        }
        win.devices.language_picker_side = side
        win.general.language_picker_open = true
        sync_language_picker_selection(win)
    }

    // Opens the picker on one of the four route slots, or closes it when that slot is shown.
    function open_language_picker_secondary(win, slot) {
        if (!win.devices.slot_languages_active || win.general.session_busy || win.session.session_mode === WindowEnums.Venue || win.general.settings_visible
                || slot > 3 || slot < 0)
            return
        if (win.general.language_picker_open && win.devices.language_picker_slot_mode && win.devices.language_picker_slot === slot) {
            win.general.language_picker_open = false
            return
        }
        win.general.device_picker_open = false
        win.general.list_overlay_open = false
        win.general.region_picker_open = false
        win.devices.language_picker_slot_mode = true
        win.devices.language_picker_venue = false
        win.devices.language_picker_slot = slot
        win.general.language_picker_open = true
        sync_language_picker_selection(win)
    }

    function scroll_slot_row_into_view(win) {
        win.devices.language_list_scroll_y = PickerMath.scroll_into_view(win.devices.language_picker_selected_row * 40, 40,
            win.devices.language_list_viewport_height - 14, win.devices.language_list_scroll_y)
    }

    function scroll_venue_row_into_view(win) {
        win.devices.language_list_scroll_y = PickerMath.scroll_into_view(win.devices.language_picker_selected_row * 40, 40, 460,
            win.devices.language_list_scroll_y)
    }

    function scroll_catalogue_row_into_view(win) {
        if (!win.devices.language_catalogue_mode)
            return
        const top = PickerMath.number_at(win.devices.language_row_offsets, win.devices.language_picker_selected_row)
        win.devices.language_list_scroll_y = PickerMath.scroll_into_view(top, 55, 520, win.devices.language_list_scroll_y)
    }

    // Puts the highlight on the current choice of the mode that is opening and scrolls to it.
    function sync_language_picker_selection(win) {
        if (win.devices.language_picker_slot_mode) {
            win.devices.language_picker_selected_row = PickerMath.number_at(win.devices.slot_language_indexes, win.devices.language_picker_slot)
            win.devices.language_list_scroll_y = 0
            scroll_slot_row_into_view(win)
        } else if (win.devices.language_picker_venue) {
            win.devices.language_picker_selected_row = Math.max(win.devices.language_picker_side === 0 ? win.general.venue_language_index
                                                                                            : win.general.venue_target_language_index, 0)
            win.devices.language_list_scroll_y = 0
            scroll_venue_row_into_view(win)
        } else if (win.devices.language_catalogue_mode) {
            const side0 = win.devices.language_picker_side === 0
            win.devices.language_picker_selected_row = side0 ? win.history.source_language_row : win.history.target_language_row
            win.devices.common_language_cursor = side0 ? win.devices.source_language_position : win.devices.target_language_position
            win.devices.language_list_scroll_y = 0
            scroll_catalogue_row_into_view(win)
        } else {
            win.devices.language_picker_selected_row = win.devices.language_picker_side === 0 ? win.devices.language_pair_index
                                                                                 : 1 - win.devices.language_pair_index
            win.devices.language_list_scroll_y = 0
        }
        focus_keys(win, "language_picker_keys")
    }

    // Keyboard focus to one of the window's key scopes, found by name.
    function focus_keys(win, name) {
        const keys = find_child(win.contentItem, name)
        if (keys)
            keys.forceActiveFocus(Qt.OtherFocusReason)
    }

    function find_child(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find_child(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // Commits row `index` of the list the picker shows; closes the picker unless refused.
    function choose_language(win, index) {
        if (win.devices.language_picker_slot_mode) {
            if (!win.devices.slot_languages_active || win.session.session_active)
                return
            if (index < 0 || index >= count(win.devices.slot_language_rows))
                return
            win.select_meeting_language(win.devices.language_picker_slot, index)
        } else if (win.devices.language_picker_venue) {
            if (win.general.venue_live)
                return
            const rows = win.devices.language_picker_side === 0 ? win.general.venue_language_options : win.general.venue_target_language_options
            if (index < 0 || index >= count(rows))
                return
            win.save_venue_settings(win.devices.language_picker_side === 0 ? WindowEnums.VenueSourceLanguageField : WindowEnums.VenueTargetLanguageField, index)
        } else {
            if (win.session.session_active)
                return
            const rows = win.devices.language_picker_rows
            if (index < 0 || index >= count(rows))
                return
            const row = rows[index]
            const value = win.devices.language_picker_side === 0 ? row.source_row : row.target_row
            if (!(value >= 0))
                return
            if (win.devices.language_catalogue_mode) {
                win.select_direction_language(win.devices.language_picker_side, index)
            } else if (value !== win.devices.language_pair_index) {
                win.devices.language_pair_index = value
                win.swap_direction(value)
            }
        }
        win.general.language_picker_open = false
    }

    // The window's keys of an open device picker: the arrows move the highlight, Return and Space
    // commit it, Escape closes. The picker's own buttons hand on the keys they do not take.
    function device_key(win, event) {
        if (event.key === Qt.Key_Escape) {
            win.general.device_picker_open = false
        } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            const n = count(win.devices.device_picker_rows)
            if (n > 0)
                win.devices.device_picker_highlight = WindowMath.wrap_row(n, event.key === Qt.Key_Down ? 1 : -1,
                                                                          win.devices.device_picker_highlight)
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            choose_device(win, win.devices.device_picker_highlight)
        } else {
            return false
        }
        return true
    }

    // Commits row `index` of the device list the picker shows; closes the picker unless refused.
    function choose_device(win, index) {
        if (index < 0 || index >= count(win.devices.device_picker_rows))
            return
        const busy = win.session.session_active || win.general.venue_live || win.session.start_pending
        const role = win.devices.device_picker_has_role ? win.devices.device_picker_role : 0
        if (role > 4 && busy)
            return
        if (role === WindowEnums.SpeakerRouteRole) {
            // The headphones row is the last; the first names the meeting bus, which stays the
            // choice as it is while its cable is not ready.
            if (index === count(win.devices.device_picker_rows) - 1)
                win.use_system_audio_source()
            else if (win.setup.hifi_cable_ready)
                win.use_meeting_bus_source()
        } else if (win.devices.device_picker_venue) {
            if (win.general.venue_live)
                return
            win.save_venue_settings(win.general.device_picker_capture ? WindowEnums.VenueInputField : WindowEnums.VenueOutputField, index)
        } else if (win.general.device_picker_capture) {
            win.devices.speak_input_index = index
            win.select_speak_input(index)
        } else if (win.devices.device_picker_output_list) {
            win.devices.voice_output_index = index
            win.select_voice_output_device(index)
        } else {
            win.devices.listen_source_index = index
            win.select_listen_source(index)
        }
        win.general.device_picker_open = false
    }

    // Commits row `index` of the voice list: a system voice is chosen at once, a saved voice is
    // saved by id (which may ask for a postpaid voice's confirmation). Refused rows leave it open.
    function choose_list_row(win, index) {
        if (!(index >= 0 && index < win.devices.list_overlay_rows.length))
            return
        if (win.devices.list_overlay_kind === WindowEnums.VenueVoices) {
            if (win.general.venue_live)
                return
            win.save_venue_settings(WindowEnums.VenueVoiceField, index)
        } else {
            if (win.session.session_active)
                return
            const doubao = win.general.voice_picker_doubao
            if (index < (doubao ? 3 : 7)) {
                if (doubao) {
                    win.general.doubao_voice_index = index
                    win.select_voice(index)
                } else {
                    win.general.qwen_voice_index = index
                    win.voice_changed(index)
                }
            } else {
                const ids = doubao ? win.general.doubao_voice_ids : win.general.qwen_voice_ids
                if (index < ids.length)
                    win.save_voice_settings({ kind: doubao ? 1 : 0, text: ids[index] || "" })
            }
        }
        win.general.list_overlay_open = false
    }

    // The current row of the list the device picker shows.
    function current_device_row(win) {
        return WindowLogic.device_picker_selected_row(win.devices.device_picker_list, win.setup.hifi_cable_ready, win.devices.meeting_bus_selected,
            win.devices.speak_input_index, win.devices.voice_output_index, win.devices.listen_source_index, win.general.venue_speak_input_index,
            win.general.venue_voice_output_index)
    }

    // The audio settings page's openings: the personal lists always, whatever the last role
    // opening left behind, so a settings choice never lands in the venue's record.
    function open_settings_device_picker(win, capture, output) {
        win.devices.device_picker_venue = false
        win.devices.device_picker_role = 0
        win.general.device_picker_capture = capture
        win.devices.device_picker_output_list = output
        win.devices.device_picker_has_role = false
        // The row the picker opens on; the window's own current row follows role openings only.
        win.devices.device_picker_selected_row = current_device_row(win)
        win.refresh_audio_devices()
        win.general.device_picker_open = true
        focus_keys(win, "device_picker_keys")
    }
}
