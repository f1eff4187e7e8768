import QtQuick
import Vokari.Ui

// Holds the place of a hosted panel that the program does not carry yet. Draws nothing.
Item {
    property var window
    property string panel_name: ""

    objectName: panel_name
    implicitWidth: 0
    implicitHeight: 0
    Accessible.ignored: true
}
