import QtQuick
import Vokari.Ui

// The pill's indicator while connecting.
BusyIndicator {
    objectName: "StatusPillSpinner"
    property real pill_height: 24
    compact: true
    color: Theme.text_muted
    x: 10
    y: (pill_height - 12) / 2
    width: 12
    height: 12
}
