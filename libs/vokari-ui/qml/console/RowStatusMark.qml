import QtQuick
import Vokari.Ui

// The end of a setup-card row: a green check while what it names is ready, an amber alert while not.
Item {
    id: root

    property bool ready: false

    width: 18
    Accessible.ignored: true

    Loader {
        active: root.ready
        y: (root.height - 18) / 2
        sourceComponent: CheckMarkIcon {}
    }
    Loader {
        active: !root.ready
        y: (root.height - 18) / 2
        sourceComponent: AlertMarkIcon {}
    }
}
