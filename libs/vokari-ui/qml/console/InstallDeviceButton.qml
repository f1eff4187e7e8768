import QtQuick
import Vokari.Ui

// The virtual-devices row's way to missing devices: opens the installation dialog.
ConsoleRowButton {
    id: root

    // The devices whose installation dialog the button opens; null before a host hands them in.
    required property DevicesState devices

    button_width: 62
    text: UiText.pick("安装", "Install")
    onClicked: if (root.devices) root.devices.driver_install_dialog_open = true
}
