import QtQuick
import Vokari.Ui

// A button of a venue offer card: as wide as its label and 14 px on each side.
Button {
    id: root
    width: measure.advanceWidth + 28
    height: 30

    TextMetrics {
        id: measure
        text: root.text
        font.pixelSize: root.font_size
        font.weight: root.font_weight
    }
}
