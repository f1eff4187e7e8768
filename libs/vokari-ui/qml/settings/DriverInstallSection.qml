pragma ComponentBehavior: Bound
import QtQuick
import Vokari.Ui

// Offers to install the missing virtual audio devices. The button only opens the installation
// prompt; its confirmation starts the installer.
Item {
    id: root

    // Opens the installation prompt; null before a host hands it in.
    required property WizardController wizard

    objectName: "DriverInstallSection"
    height: 42
    implicitHeight: 42

    Button {
        objectName: "SettingsDriverInstallButton"
        x: 0
        y: 12
        width: UiText.english ? 182 : 130
        height: 30
        kind: "dark"
        text: UiText.pick("安装虚拟声卡", "Install virtual devices")
        onClicked: if (root.wizard) root.wizard.offer_cable_install()
    }
}
