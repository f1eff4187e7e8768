import QtQuick
import Vokari.Ui

// The 55 px strip of the virtual-cable step whose dark button opens the window's driver
// installation dialog. Inert while an installation runs; the block itself installs nothing.
Item {
    id: root

    required property WizardContext wizard
    readonly property MainWindowInterface w: wizard.window
    readonly property real button_width: label_measure.implicitWidth + 34

    objectName: "DriverInstallButton"
    x: 32
    width: wizard.block_width
    height: 55
    implicitHeight: 55

    Text {
        id: label_measure
        visible: false
        // The sound server's own modules need no administrator.
        text: PlatformInfo.cable_installer === PlatformInfo.SoundServerModules ? UiText.pick("添加虚拟设备", "Add virtual devices")
              : UiText.pick("安装（需要管理员授权）", "Install (requires admin)")
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 500
        Accessible.ignored: true
    }

    Button {
        objectName: "install_button"
        kind: "dark"
        x: (root.width - width) / 2
        y: 16
        width: root.button_width
        height: 39
        font_size: 14
        text: label_measure.text
        enabled: !(root.w && root.w.devices.cable_installing)
        onClicked: if (root.w) root.w.devices.driver_install_dialog_open = true
    }
}
