import QtQuick
import Vokari.Ui

// The line in front of an optional entry of a bordered card.
Rectangle {
    height: 1
    color: Theme.border
    Accessible.ignored: true
}
