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

    // No sound server answered the last detection: an install could not reach it either, and the
    // cable may well be there. The strip says what the audio page says instead.
    readonly property bool unchecked: w ? w.devices.cables_unchecked : false

    Text {
        objectName: "install_unavailable_text"
        visible: root.unchecked
        x: 0
        y: 16
        width: root.width
        height: 39
        text: root.w ? root.w.devices.virtual_driver_status_text + UiText.pick("：", ": ")
                       + root.w.devices.virtual_driver_detail_text : ""
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.text_muted
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // The step's main control while the cable is missing: the wizard gives it the focus.
    readonly property Item main_control: install_button.visible && install_button.enabled ? install_button : null

    Button {
        id: install_button
        objectName: "install_button"
        visible: !root.unchecked
        kind: "dark"
        x: (root.width - width) / 2
        y: 16
        width: root.button_width
        height: 39
        font_size: 14
        text: label_measure.text
        enabled: !(root.w && root.w.devices.cable_installing)
        onClicked: if (root.w) root.w.wizard_controller.offer_cable_install()
    }
}
