import QtQuick
import Vokari.Ui

// The session list's own scroll bar on Windows, over the 15 px that the narrowed rows leave free.
PageScrollBar {
    id: root
    objectName: "ArchiveListScrollBar"
    property var page: null

    x: 8 + 268
    y: page ? (page.list_box_height - page.list.height) / 2 : 0
    width: 15
    height: page ? page.list.height : 0
    page_height: height
    scroll_range: page ? Math.max(page.list.contentHeight - page.list.height, 0) : 0
    // The bar speaks in offsets that are 0 or negative.
    viewport_y: page ? -(page.list.contentY - page.list.originY) : 0
    onScrolled: if (page) page.list.contentY = page.list.originY - viewport_y
}
