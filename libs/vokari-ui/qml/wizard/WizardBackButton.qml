import QtQuick
import Vokari.Ui

// The footer's Back button: one step down.
Button {
    required property WizardContext wizard
    readonly property MainWindowInterface w: wizard.window

    objectName: "WizardBackButton"
    kind: "ghost"
    width: wizard.back_label_width + 34
    height: 39
    font_size: 14
    text: wizard.back_label
    onClicked: wizard.move_step(-1)
}
