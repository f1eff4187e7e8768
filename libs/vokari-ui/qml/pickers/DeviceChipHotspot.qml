import QtQuick

// A transparent touch area exactly over one device selector of the live screens while the
// capture-source picker is open: a click opens the picker for that selector's role (or closes it
// on the role already open), through its host. A selector that is not registered in the window
// catches nothing.
MouseArea {
    id: root

    property int role: 0
    property bool capture: false
    // The selector's rectangle in the window: x, y, width, height.
    property var rect: null

    objectName: "device_hotspot_" + role
    x: rect ? rect.x : 0
    y: rect ? rect.y : 0
    width: rect ? rect.width : 0
    height: rect ? rect.height : 0
}
