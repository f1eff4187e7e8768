import QtQml
import QtQuick
import Vokari.Ui

// The voice training page's change rules: the highlight follows the focused zone and a section
// that takes the highlight is scrolled into view. viewport_y is 0 at the top and negative below.
LayerOverflowRule {
    property bool zone_0_focused: false
    property bool zone_8_focused: false
    property bool zone_10_focused: false
    property bool reset_trigger: false
    // The layout's laid-out positions; the section tops are entries 4, 8, 10 and 14.
    property var section_positions: []
    property var section_1_state
    property bool section_1_gate: false
    property real section_1_height: 0
    property var section_2_state
    property bool section_2_gate: false
    property real section_2_height: 0
    property bool section_3_focused: false
    property var section_4_state
    property bool section_4_gate: false
    property real section_4_height: 0

    property int focus_zone: 99
    property real viewport_y: 0

    // The page's own focus operation; the reset hands the keyboard focus back to the page.
    signal focus_page()

    function show_section(zone, entry, height) {
        focus_zone = zone
        const top = WindowLogic.laid_out_position(section_positions, entry)
        viewport_y = WindowMath.scroll_to_show(top, height, visible_height, viewport_y)
    }

    onZone_0_focusedChanged: if (installed && zone_0_focused) focus_zone = 0
    onReset_triggerChanged: {
        if (!installed)
            return
        focus_zone = 0
        viewport_y = 0
        focus_page()
    }
    onZone_10_focusedChanged: if (installed && zone_10_focused) focus_zone = 10
    onZone_8_focusedChanged: if (installed && zone_8_focused) focus_zone = 8
    onSection_1_stateChanged: if (installed && section_1_gate) show_section(1, 4, section_1_height)
    onSection_2_stateChanged: if (installed && section_2_gate) show_section(2, 8, section_2_height)
    onSection_3_focusedChanged: if (installed && section_3_focused) show_section(3, 10, 36)
    onSection_4_stateChanged: if (installed && section_4_gate) show_section(4, 14, section_4_height)
}
