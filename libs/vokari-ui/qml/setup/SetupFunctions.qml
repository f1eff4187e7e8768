pragma Singleton
import QtQuick

// What the setup rows write on the window.
QtObject {
    // Entry `entry` of the Hi-Fi Cable guide's four highlight lists; the other entries stay.
    function publish_highlight(win, entry, x, y, width, height) {
        if (!win)
            return
        const names = ["highlight_target_x", "highlight_target_y", "highlight_target_width", "highlight_target_height"]
        const values = [x, y, width, height]
        for (let i = 0; i < 4; ++i) {
            const list = (win.state_holder(names[i])[names[i]] || []).slice()
            while (list.length <= entry)
                list.push(0)
            list[entry] = values[i]
            win.state_holder(names[i])[names[i]] = list
        }
    }

    // Width of a console column row: the page up to 760 px, 32 px kept free on both sides.
    function column_width(page_width, minimum) {
        return Math.max(Math.min(page_width, 760) - 64, minimum)
    }
}
