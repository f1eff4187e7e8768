import QtQuick
import Vokari.Ui

// The microphone chip's input meter at its right end, centred in the chip's height; the chip
// gives its width, whether the meter runs and the level.
LevelMeter {
    required property real chip_width

    objectName: "chip_meter"
    x: chip_width - 33
    y: 13
}
