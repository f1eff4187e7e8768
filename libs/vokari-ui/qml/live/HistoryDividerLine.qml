import QtQuick
import Vokari.Ui

// The line under the history bar.
Rectangle {
    objectName: "HistoryDividerLine"
    height: 1
    color: Theme.border
}
