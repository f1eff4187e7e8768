import QtQuick
import Vokari.Ui

// The program's own scroll bar over the right edge of the picker panel's list, while page scroll
// bars are on (Windows) and the list overflows. One offset for the bar, the list and the window.
PageScrollBar {
    id: root

    property var panel: null
    readonly property real visible_height: panel ? panel.list_height : 0

    objectName: "page_scroll_bar"
    x: panel ? panel.list_width - 15 : 231
    y: 0
    width: 15
    height: visible_height
    corner_radius: 11
    page_height: visible_height
    scroll_range: panel ? Math.max(panel.content_height - visible_height, 0) : 0
    viewport_y: panel ? panel.scroll_y : 0
    onViewport_yChanged: if (panel && panel.scroll_y !== viewport_y) panel.set_scroll(viewport_y)
}
