import QtQml
import Vokari.Ui

// The capture source picker's three list measurements, copied to the window. At creation the
// content height is written first, then the scroll offset and the visible height; afterwards each
// on its own change.
QtObject {
    property bool installed: false
    property GeneralState general: null
    property real visible_height: 0
    property real content_height: 0
    property real scroll_offset: 0

    function write(name, value) {
        if (general)
            general[name] = value
    }

    onVisible_heightChanged: if (installed) write("device_picker_visible_height", visible_height)
    onContent_heightChanged: if (installed) write("device_picker_content_height", content_height)
    onScroll_offsetChanged: if (installed) write("device_picker_scroll_offset", scroll_offset)
    Component.onCompleted: {
        installed = true
        write("device_picker_content_height", content_height)
        write("device_picker_scroll_offset", scroll_offset)
        write("device_picker_visible_height", visible_height)
    }
}
