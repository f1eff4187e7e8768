import QtQuick
import Vokari.Ui

// One row of the sidebar's step rail: a badge (check mark once passed, else the number) and the
// step's name. Display only.
Item {
    id: root

    required property SetupState setup
    required property int index
    required property string modelData
    readonly property string label: modelData

    readonly property int step: setup.onboarding_step
    // Numbered as the welcome page lists the setup: the welcome itself is no step of it, and
    // its badge holds a dot instead of a number.
    readonly property int number: index
    readonly property bool active: step === index
    readonly property bool done: step > index

    objectName: "StepRailItem" + index
    x: 10
    width: 232
    height: 40

    Rectangle {
        objectName: "badge"
        x: 10
        y: 9
        width: 22
        height: 22
        radius: 11
        color: root.active ? Theme.text : root.done ? Theme.success_tint : Theme.input_background
        border.width: root.active || root.done ? 0 : 1
        // The control outline, not the hairline border: an upcoming step's circle has only its
        // edge to stand out from the rail by.
        border.color: Theme.control_outline

        Loader {
            active: root.done
            sourceComponent: StepBadgeCheck {}
        }
        Loader {
            active: !root.done && root.number > 0
            sourceComponent: StepBadgeNumber {
                number: root.number
                active: root.active
            }
        }
        Rectangle {
            objectName: "StepBadgeDot"
            visible: !root.done && root.number === 0
            x: 8
            y: 8
            width: 6
            height: 6
            radius: 3
            color: root.active ? Theme.window_background : Theme.text_muted
        }
    }

    Text {
        objectName: "name"
        x: 44
        width: root.width - 54
        height: 40
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: root.active ? 500 : 400
        color: root.active ? Theme.text : Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
