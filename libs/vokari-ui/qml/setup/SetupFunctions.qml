pragma Singleton
import QtQuick

// What the setup rows share.
QtObject {
    // The element that opens the Hi-Fi Cable guide from entry `entry` (1 to 4), for the guide to
    // point at; registered again whenever it moves.
    function register_guide_entry(win, entry, item, width, height) {
        if (win)
            win.anchor_items.put_sized("hifi_guide_entry_" + entry, item, width, height)
    }

    // Width of a console column row: the page up to 760 px, 32 px kept free on both sides.
    function column_width(page_width, minimum) {
        return Math.max(Math.min(page_width, 760) - 64, minimum)
    }
}
