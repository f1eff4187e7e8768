import QtQuick
import Vokari.Ui

// The live console's start step: scrolls it as the coach moves. It works on whatever the console
// offers of `scroll_area` (a Flickable).
QtObject {
    id: root

    // The tour's step; null before a host hands it in.
    required property SetupState setup
    property var console_item: null

    readonly property var area: console_item && console_item.scroll_area ? console_item.scroll_area : null
    readonly property real content_height: area ? area.contentHeight : 0
    readonly property real visible_height: area ? area.height : 0
    readonly property bool tips_open: setup ? setup.setup_tips_open : false
    readonly property int tips_step: setup ? setup.setup_tip_index : 0
    property bool started: false

    function set_offset(y) {
        if (area)
            area.contentY = y
    }

    function start(item) {
        started = false
        console_item = item
        if (item && typeof item.start === "function")
            item.start()
        started = true
    }

    onTips_openChanged: if (started && tips_open) set_offset(0)
    onTips_stepChanged: {
        if (!started || !tips_open)
            return
        set_offset(tips_step === 1 ? Math.max(content_height - visible_height, 0) : 0)
    }
}
