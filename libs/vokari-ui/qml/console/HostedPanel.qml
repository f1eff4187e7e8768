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

    objectName: component_name
    source: ConsoleLogic.component_url([component_name].concat(other_names), stand_in)
    onLoaded: {
        if ("window" in item)
            item.window = Qt.binding(() => root.window)
        if ("panel_name" in item)
            item.panel_name = component_name
    }
}
