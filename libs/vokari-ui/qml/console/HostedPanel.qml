import QtQuick
import Vokari.Ui

// A panel of another screen group, given as `sourceComponent` by each use; one with a `window`
// property gets the window.
Loader {
    id: root

    // The panel's role in the console, its name in the tests.
    property string component_name: ""
    property MainWindowInterface window: null
    // Handed to a panel that has them: the console page's width and fixed settings such as a row's role.
    property real page_width: -1
    property var item_properties: ({})

    objectName: component_name
    onLoaded: {
        if ("window" in item)
            item.window = Qt.binding(() => root.window)
        if ("panel_name" in item)
            item.panel_name = component_name
        if (page_width >= 0 && "page_width" in item)
            item.page_width = Qt.binding(() => root.page_width)
        for (const key in item_properties) {
            if (key in item)
                item[key] = item_properties[key]
        }
    }
}
