import QtQml
import Vokari.Ui

// The voice picker list publishes where its list lies, so the window can place what depends on
// it; at creation and on each change of the list's frame. Without the window's state it writes
// nothing.
LayerOverflowRule {
    // The general state the list's frame goes to; null before a host hands it in.
    required property GeneralState general
    property real list_x: 0
    property real list_y: 0
    property real list_height: 0
    property real window_width: 0

    function publish() {
        if (!general)
            return
        general.list_popup_x = list_x
        general.list_popup_width = WindowLogic.list_popup_width(window_width)
        general.list_popup_y = list_y
        general.list_popup_height = list_height
    }

    onList_xChanged: if (installed) publish()
    onList_yChanged: if (installed) publish()
    onList_heightChanged: if (installed) publish()
    onWindow_widthChanged: if (installed) publish()
    Component.onCompleted: publish()
}
