import QtQuick
import Vokari.Ui

// The console's own arrow scroll bar at the page's right edge, sharing the scroll offset both ways.
Item {
    id: root

    property Flickable view
    property real area_width: 0

    x: area_width - 15
    width: 15

    PageScrollBar {
        id: bar
        objectName: "console_scroll_bar"
        height: root.height
        page_height: root.height
        scroll_range: root.view ? Math.max(0, root.view.contentHeight - root.view.height) : 0
        viewport_y: root.view ? -root.view.contentY : 0
        onViewport_yChanged: {
            if (root.view && Math.abs(root.view.contentY + viewport_y) > 1e-6)
                root.view.contentY = -viewport_y
        }
    }
}
