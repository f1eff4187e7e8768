import QtQml
import QtQuick
import Vokari.Ui

// The voice library page's change rules. The page binds the triggers to its own focus states and
// layout; its row selection writes focus_zone 3 or 4 itself, these rules only reset or move it.
LayerOverflowRule {
    property string status_text: ""
    property bool zone_0_focused: false
    property bool zone_5_focused: false
    property bool focus_trigger: false
    property bool focus_gate: false
    property bool latch_trigger: false
    property Item focus_target: null

    property int focus_zone: 99
    property int secondary_zone: 99
    property int status_change_count: 0
    property bool latched: false

    onStatus_textChanged: {
        if (!installed)
            return
        if (status_text.length === 0)
            return
        focus_zone = 99
        secondary_zone = 99
        status_change_count = WindowLogic.saturating_increment(status_change_count)
    }
    onZone_0_focusedChanged: if (installed && zone_0_focused) focus_zone = 0
    onZone_5_focusedChanged: if (installed && zone_5_focused) focus_zone = 5
    onFocus_triggerChanged: {
        if (!installed)
            return
        if (focus_trigger && focus_gate && focus_target)
            focus_target.forceActiveFocus(Qt.OtherFocusReason)
    }
    onLatch_triggerChanged: if (installed && latch_trigger) latched = true
}
