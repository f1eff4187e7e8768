import QtQuick
import Vokari.Ui

// The caption list's own scroll bar on Windows, along the list's right edge.
PageScrollBar {
    id: root
    objectName: "CaptionStreamScrollBar"
    property var stream: null

    x: stream ? stream.list_width - 15 : -15
    y: stream ? (stream.stream_height - stream.visible_height) / 2 : 0
    width: 15
    height: stream ? stream.visible_height : 0
    page_height: height
    scroll_range: stream ? Math.max(stream.viewport_height - stream.visible_height, 0) : 0
    // The bar speaks in offsets that are 0 or negative.
    viewport_y: stream ? -(stream.list.contentY - stream.list.originY) : 0
    onScrolled: {
        if (!stream)
            return
        stream.list.contentY = stream.list.originY - viewport_y
        stream.note_reader_position()
        stream.scroll_bar_moved()
    }
}
