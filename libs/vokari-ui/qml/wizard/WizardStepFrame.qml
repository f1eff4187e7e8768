import QtQuick
import Vokari.Ui

// The frame of an audio step's stack of cards: a rounded, bordered surface whose cards sit in a
// column 1 px inside the border. The frame is as tall as the column.
Rectangle {
    id: root

    required property WizardContext wizard
    default property alias cards: stack.data
    readonly property real card_width: width - 2

    x: 32
    width: wizard.block_width
    height: stack.height + 2
    implicitHeight: height
    radius: 12
    color: Theme.input_background
    border.width: 1
    border.color: Theme.border
    clip: true

    Column {
        id: stack
        x: 1
        y: 1
        width: root.card_width
    }
}
