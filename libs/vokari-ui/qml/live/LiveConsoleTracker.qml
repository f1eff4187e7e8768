import QtQuick
import Vokari.Ui

// The live console's start step: keeps its overflow flags and the setup coach's target up to date
// and scrolls it as the coach moves. It works on whatever the console offers of `scroll_area` (a
// Flickable) and `coach_target`.
QtObject {
    id: root

    // The tour's step and the session's cable setup, and where the tour finds its target; null
    // before a host hands them in.
    property AnchorItems anchor_items: null
    required property SetupState setup
    required property SessionState session
    property real body_height: 0
    property var console_item: null

    readonly property var area: console_item && console_item.scroll_area ? console_item.scroll_area : null
    readonly property real content_height: area ? area.contentHeight : 0
    readonly property real content_width: area ? area.contentWidth : 0
    readonly property real visible_height: area ? area.height : 0
    readonly property bool tips_open: setup ? setup.setup_tips_open : false
    readonly property int tips_step: setup ? setup.setup_tip_index : 0
    readonly property real target_width: Math.min(content_width, 760) - 64
    readonly property point target_position: {
        const t = console_item && console_item.coach_target ? console_item.coach_target : null
        const dummy = content_width + (area ? area.contentY : 0) + body_height
        return t ? t.mapToItem(null, 0, 0) : Qt.point(0, 0)
    }
    property bool started: false

    function update_coach_target() {
        // Without a coach target of its own the console publishes the tour's anchor itself.
        if (!anchor_items || !session || !console_item || !console_item.coach_target)
            return
        anchor_items.put_sized("setup_tips_target", console_item.coach_target, target_width,
                               session.cable_setup_pending ? 158 : 106)
    }
    function set_offset(y) {
        if (area)
            area.contentY = y
    }

    function start(item) {
        started = false
        console_item = item
        if (item && typeof item.start === "function")
            item.start()
        update_coach_target()
        started = true
    }

    onTips_openChanged: if (started && tips_open) set_offset(0)
    onTips_stepChanged: {
        if (!started || !tips_open)
            return
        set_offset(tips_step === 1 ? Math.max(content_height - visible_height, 0) : 0)
    }
    onTarget_positionChanged: if (started) update_coach_target()
    onTarget_widthChanged: if (started) update_coach_target()
}
