import QtQuick
import Vokari.Ui

// The footer's Later button on the virtual-cable step: goes on without the cable. Inert while an
// installation runs.
Button {
    required property WizardContext wizard
    readonly property MainWindowInterface w: wizard.window

    objectName: "WizardLaterButton"
    kind: "ghost"
    width: wizard.later_label_width + 34
    height: 39
    font_size: 14
    text: wizard.later_label
    enabled: !w.devices.cable_installing
    onClicked: wizard.move_step(1)
}
