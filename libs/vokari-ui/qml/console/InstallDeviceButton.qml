import QtQuick
import Vokari.Ui

// The virtual-devices row's way to missing devices: opens the installation dialog.
ConsoleRowButton {
    id: root

    // Opens the installation dialog; null before a host hands it in.
    required property WizardController wizard

    button_width: 62
    text: UiText.pick("安装", "Install")
    onClicked: if (root.wizard) root.wizard.offer_cable_install()
}
