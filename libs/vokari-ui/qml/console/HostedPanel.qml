import QtQuick
import Vokari.Ui

// A panel of another screen, hosted by its component name; the stand-in keeps its place until the
// program carries it. The panel reads the window itself.
Loader {
    id: root

    property string component_name: ""
    // Other names the panel may carry in the program.
    property var other_names: []
    property string stand_in: "ConsolePanelStandIn"
    property var window
    // Handed to a panel that has them: the console page's width and fixed settings such as a row's role.
    property real page_width: -1
    property var item_properties: ({})

    objectName: component_name
    source: ConsoleLogic.component_url([component_name].concat(other_names), stand_in)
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
