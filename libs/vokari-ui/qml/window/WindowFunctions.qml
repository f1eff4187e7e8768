pragma Singleton
import QtQuick

// The language lists' scrolling, on the main window `win`. The actions that several screens share
// are WindowActions' (C++). This singleton imports nothing of its own module: the module's QML
// singletons are loaded with every file that imports it, so two of them importing it would wait
// on each other.
QtObject {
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
