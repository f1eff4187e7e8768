import QtQuick
import Vokari.Ui

// The virtual-devices row's way to missing devices: opens the installation dialog.
ConsoleRowButton {
    id: root

    property var window: null

    button_width: 62
    text: UiText.pick("安装", "Install")
    onClicked: if (root.window) root.window.devices.driver_install_dialog_open = true
}
