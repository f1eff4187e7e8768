import QtQuick
import Vokari.Ui

// The footer's Back button: one step down.
Button {
    property var wizard: null
    readonly property var w: wizard ? wizard.window : null

    objectName: "WizardBackButton"
    kind: "ghost"
    width: (wizard ? wizard.back_label_width : 0) + 34
    height: 39
    font_size: 14
    text: wizard ? wizard.back_label : ""
    onClicked: if (wizard) wizard.move_step(-1)
}
