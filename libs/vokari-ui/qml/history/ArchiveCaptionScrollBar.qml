import QtQuick
import Vokari.Ui

// The caption list's own scroll bar on Windows, along the list's right edge.
PageScrollBar {
    id: root
    objectName: "ArchiveCaptionScrollBar"
    property var list_host: null

    x: list_host ? list_host.list_width - 15 : -15
    y: list_host ? (list_host.height - list_host.list.height) / 2 : 0
    width: 15
    height: list_host ? list_host.list.height : 0
    page_height: height
    scroll_range: list_host ? Math.max(list_host.list.contentHeight - list_host.list.height, 0) : 0
    viewport_y: list_host ? -(list_host.list.contentY - list_host.list.originY) : 0
    onScrolled: if (list_host) list_host.list.contentY = list_host.list.originY - viewport_y
}
