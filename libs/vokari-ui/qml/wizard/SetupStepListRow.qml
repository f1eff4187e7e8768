import QtQuick
import Vokari.Ui

// One row of the welcome step's overview: a numbered badge and the step's name. Shows no progress.
Item {
    id: root

    required property int index
    property string name: ""

    objectName: "SetupStepListRow" + index
    height: 52

    Rectangle {
        objectName: "divider"
        visible: root.index < 2
        y: 51
        width: root.width
        height: 1
        color: Theme.border
    }
    Rectangle {
        objectName: "badge"
        x: 16
        y: 15
        width: 22
        height: 22
        radius: 11
        color: Theme.input_background
        border.width: 1
        // The control outline: the circle's fill is the card's own, so only its edge shows it.
        border.color: Theme.control_outline

        ParagraphText {
            objectName: "number"
            width: preferred_width
            height: preferred_height
            x: (22 - width) / 2
            y: (22 - height) / 2
            text: String(root.index + 1)
            font_size: 11
            color: Theme.text_muted
            horizontal_alignment: Text.AlignHCenter
            vertical_alignment: Text.AlignVCenter
        }
    }
    ParagraphText {
        objectName: "name"
        x: 50
        width: root.width - 66
        height: 52
        text: root.name
        font_size: 14
        vertical_alignment: Text.AlignVCenter
    }
}
