import QtQuick
import Vokari.Ui

// The keyboard focus ring of a round header chip, 3 px outside the chip.
Rectangle {
    property real chip_width: 0

    x: -3
    width: chip_width + 6
    height: 36
    radius: 18
    color: "transparent"
    border.width: 3
    border.color: Theme.focus_ring
}
