pragma Singleton
import QtQuick

// What the setup rows share.
QtObject {
    // Width of a console column row: the page up to 760 px, 32 px kept free on both sides.
    function column_width(page_width, minimum) {
        return Math.max(Math.min(page_width, 760) - 64, minimum)
    }
}
