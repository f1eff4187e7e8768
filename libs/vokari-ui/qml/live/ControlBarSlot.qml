import QtQuick

// Holds the control bar's place (60 px) in the live column until the control bar exists.
Item {
    objectName: "ControlBar"
    property var window: null
    implicitHeight: 60
}
