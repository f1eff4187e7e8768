import QtQuick
import Vokari.Ui

// The window actions of the live header: the account entry and the two ways to open the language
// picker. They only move window properties and fire window callbacks.
QtObject {
    id: root

    property var window: null

    function open_account_entry() {
        const w = window
        if (!w)
            return
        if (w.signed_in) {
            w.settings_page = 3
            w.settings_visible = true
            if (w.signed_in)
                w.sync_account()
            return
        }
        w.login_method = 0
        w.ready_to_start = true
        w.load_sign_in_options()
    }

    // Pair sides: 0 the user's own language, 1 the other party's.
    function open_language_picker(side) {
        const w = window
        if (!w)
            return
        const venue = w.session_mode === 2
        if (!venue && w.per_route_languages)
            return
        if (w.session_busy)
            return
        if (venue && side === 0 && w.venue_language_options.length < 2)
            return
        w.language_picker_secondary = false
        w.language_picker_venue = venue
        if (w.language_picker_open && w.language_picker_side === side) {
            w.language_picker_open = false
            return
        }
        w.language_picker_side = side
        w.language_picker_open = true
        sync_language_picker_selection()
    }

    // Route sides: 0 I speak, 1 they hear, 2 they speak, 3 I hear.
    function open_language_picker_secondary(side) {
        const w = window
        if (!w || !w.per_route_languages || w.session_busy || w.session_mode === 2 || w.settings_visible)
            return
        if (!(side >= 0 && side <= 3))
            return
        const k = Math.trunc(side)
        if (w.language_picker_open && w.language_picker_secondary && w.route_field_index === k) {
            w.language_picker_open = false
            return
        }
        w.service_picker_open = false
        w.device_picker_open = false
        w.list_overlay_open = false
        w.language_picker_secondary = true
        w.language_picker_venue = false
        w.route_field_index = k
        w.language_picker_open = true
        sync_language_picker_selection()
    }

    function to_int(v) {
        const n = Number(v)
        return isFinite(n) ? Math.max(-2147483648, Math.min(2147483647, Math.trunc(n))) : 0
    }

    // Highlights the chosen language of the open request and scrolls it into view, then gives the
    // picker the keyboard.
    function sync_language_picker_selection() {
        const w = window
        if (!w)
            return
        if (w.language_picker_secondary) {
            const sel = w.route_field_indexes
            const k = w.route_field_index
            w.language_picker_selected_row = sel && k >= 0 && k < sel.length ? to_int(sel[k]) : 0
            w.language_list_scroll_y = 0
            WindowFunctions.scroll_row_into_view(w)
        } else if (w.language_picker_venue) {
            const row = Math.max(to_int(w.language_picker_side === 0 ? w.venue_language_index : w.venue_voice_index_a), 0)
            w.language_picker_selected_row = row
            let y = 0
            const t = row * 40
            if (-y > t)
                y = -t
            else if (t + 40 > 460 - y)
                y = Math.min(420 - t, 0)
            w.language_list_scroll_y = y
        } else {
            const self_side = w.language_picker_side === 0
            const row = w.custom_language_pair ? to_int(self_side ? w.source_language_row : w.language_row_index)
                                               : (self_side ? w.language_pair_index : 1 - w.language_pair_index)
            w.language_picker_selected_row = row
            w.language_list_scroll_y = 0
            WindowFunctions.scroll_row_into_view_measured(w)
        }
        const keys = find_named(w.contentItem, "language_picker_keys")
        if (keys)
            keys.forceActiveFocus(Qt.OtherFocusReason)
    }

    function find_named(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find_named(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
}
