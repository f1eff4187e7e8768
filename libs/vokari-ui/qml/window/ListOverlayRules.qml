import QtQml
import Vokari.Ui

// The voice picker list publishes where its list lies, so the window can place what depends on
// it; at creation and on each change of the list's frame. A window already gone gets nothing.
LayerOverflowRule {
    property var window: null
    property real list_x: 0
    property real list_y: 0
    property real list_height: 0
    property real window_width: 0

    function publish() {
        if (!window)
            return
        window.general.list_popup_x = list_x
        window.general.list_popup_width = WindowLogic.list_popup_width(window_width)
        window.general.list_popup_y = list_y
        window.general.list_popup_height = list_height
    }

    onList_xChanged: if (installed) publish()
    onList_yChanged: if (installed) publish()
    onList_heightChanged: if (installed) publish()
    onWindow_widthChanged: if (installed) publish()
    Component.onCompleted: publish()
}
