import QtQml
import Vokari.Ui

// Whether a layer's scroll content is taller than its visible area. Worked out once at creation
// and again on each change of the watched lengths; the layer binds the lengths from its layout.
QtObject {
    property real content_height: 0
    property real visible_height: 0
    // One more length of the layout whose change asks for the comparison again.
    property real layout_length: 0
    property bool content_overflows: false
    // Values seen before creation ends are where the rules start, not changes.
    property bool installed: false

    function update_overflow() {
        content_overflows = WindowLogic.content_overflows(content_height, visible_height)
    }

    onContent_heightChanged: update_overflow()
    onVisible_heightChanged: update_overflow()
    onLayout_lengthChanged: update_overflow()
    Component.onCompleted: {
        installed = true
        update_overflow()
    }
}
