import QtQuick

// Holds the live console's place in the caption area until the console exists.
Item {
    objectName: "LiveConsole"
    property var window: null
    function start() {}
}
