import QtQuick
import Vokari.Ui

// Keeps the window rectangle of a control that opens the Hi-Fi Cable guide in the guide's
// highlight targets, in the row of its entry: once it has a place, and again at every move or
// resize. A control going away leaves its last rectangle (the place it held is empty then).
ItemPlace {
    id: root

    property MainWindowInterface window: null
    property int entry: WindowEnums.StartupEntry

    function publish() {
        if (!window || rect.width <= 0 || rect.height <= 0)
            return
        window.wizard_controller.publish_highlight_target(entry, rect.x, rect.y, rect.width, rect.height)
    }

    onRect_changed: publish()
    onWindowChanged: publish()
}
