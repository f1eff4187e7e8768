import QtQuick
import Vokari.Ui

// The thin line between the two routes.
Item {
    objectName: "LanguageSideDivider"
    width: 13
    height: 36
    Rectangle {
        x: 6
        y: 10
        width: 1
        height: 16
        color: Theme.border
    }
}
