import QtQml
import Vokari.Ui

// The first-run wizard's change rules: a new page starts at the top, and the content is compared
// with the visible area and with the slot that entry 1 of the layout's positions gives it.
LayerOverflowRule {
    property int page_index: 0
    property var slot_positions: [0, 0]
    property real scroll_offset: 0
    property bool content_exceeds_slot: false

    function update_slot() {
        content_exceeds_slot = content_height > WindowLogic.laid_out_position(slot_positions, 1)
    }

    onPage_indexChanged: if (installed) scroll_offset = 0
    onContent_heightChanged: if (installed) update_slot()
    onSlot_positionsChanged: if (installed) update_slot()
}
