import QtQuick
import Vokari.Ui

// The line in front of an optional entry of a bordered card.
Rectangle {
    height: 1
    color: Theme.dark_mode ? "#363636" : "#E5E5E5"
    Accessible.ignored: true
}
