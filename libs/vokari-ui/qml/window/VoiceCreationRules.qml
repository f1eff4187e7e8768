import QtQml
import QtQuick

// The voice creation page's change rules: each zone's focus state moves the highlight to that
// zone when it gains the focus; losing it leaves the highlight where it is.
LayerOverflowRule {
    property bool zone_0_focused: false
    property bool zone_1_focused: false
    property bool zone_2_focused: false
    property bool zone_3_focused: false
    property bool zone_4_focused: false
    property bool zone_5_focused: false
    property bool focus_trigger: false
    property bool focus_gate: false
    property bool latch_trigger: false
    property Item focus_target: null

    property int focus_zone: 99
    property bool latched: false

    onZone_0_focusedChanged: if (installed && zone_0_focused) focus_zone = 0
    onZone_5_focusedChanged: if (installed && zone_5_focused) focus_zone = 5
    onZone_4_focusedChanged: if (installed && zone_4_focused) focus_zone = 4
    onFocus_triggerChanged: {
        if (!installed)
            return
        if (focus_trigger && focus_gate && focus_target)
            focus_target.forceActiveFocus(Qt.OtherFocusReason)
    }
    onLatch_triggerChanged: if (installed && latch_trigger) latched = true
    onZone_1_focusedChanged: if (installed && zone_1_focused) focus_zone = 1
    onZone_3_focusedChanged: if (installed && zone_3_focused) focus_zone = 3
    onZone_2_focusedChanged: if (installed && zone_2_focused) focus_zone = 2
}
