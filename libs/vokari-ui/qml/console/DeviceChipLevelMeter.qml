import QtQuick
import Vokari.Ui

// The microphone chip's input meter at its right end, centred in the chip's height.
LevelMeter {
    property Item chip

    objectName: "chip_meter"
    x: chip ? chip.width - 33 : 0
    y: 13
    active: chip ? chip.live && !chip.muted : false
    level: chip ? chip.level : 0
}
