import QtQuick
import Vokari.Ui

// The footer's Later button on the virtual-cable step: goes on without the cable. Inert while an
// installation runs.
Button {
    property var wizard: null
    readonly property var w: wizard ? wizard.window : null

    objectName: "WizardLaterButton"
    kind: "ghost"
    width: (wizard ? wizard.later_label_width : 0) + 34
    height: 39
    font_size: 14
    text: wizard ? wizard.later_label : ""
    enabled: !(w && w.devices.cable_installing)
    onClicked: if (wizard) wizard.move_step(1)
}
