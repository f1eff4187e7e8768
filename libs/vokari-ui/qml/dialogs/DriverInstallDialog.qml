import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// Asks the user to install the virtual audio devices: on Windows VB-Audio's VB-CABLE through the
// administrator prompt, elsewhere the program's own two devices. "Install" closes it and asks the
// application to install; the progress is the window's, not this dialog's. Its popup stands
// below the installation overlay's. No key closes it: while it is up, Escape closes nothing (the
// window's order stops at it). It opens holding the keyboard with neither button focused, so a
// stray Return never starts the elevated install; Tab reaches "Later" first.
ModalPopup {
    id: root
    objectName: "DriverInstallDialog"

    required property MainWindowInterface window
    focus_chain: [later_button, install_button]
    opens_on_control: false
    stacking: 17

    readonly property bool windows_platform: window.shell.windows_platform
    // The cables are the sound server's own devices: nothing asks for administrator approval.
    readonly property bool sound_server: PlatformInfo.cable_installer === PlatformInfo.SoundServerModules
    readonly property string cable_page: "https://vb-audio.com/Cable/"

    function later() { window.wizard_controller.postpone_cable_install() }
    function install() {
        window.wizard_controller.install_cable()
    }

    Rectangle {
        id: card
        objectName: "card"
        width: 470
        height: 240
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        radius: 16
        color: Theme.input_background

        ColumnLayout {
            x: 24
            y: 24
            width: 422
            height: 192
            spacing: 12

            Text {
                objectName: "title"
                Layout.fillWidth: true
                // The sound server's devices are Vokari's own, made of its modules: no Windows component.
                text: root.windows_platform && !root.sound_server
                      ? UiText.pick("安装 Windows 音频组件", "Install Windows audio component")
                      : UiText.pick("安装 Vokari 虚拟声卡", "Install Vokari virtual devices")
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "first_notice"
                Layout.fillWidth: true
                text: root.sound_server
                      ? UiText.pick("Vokari 会在本机声音服务（PulseAudio）中加入 VB-CABLE 的两个虚拟设备，无需管理员授权，也不需要重启电脑。",
                                    "Vokari adds the two VB-CABLE virtual devices to your sound server (PulseAudio). No administrator approval or restart is needed.")
                      : root.windows_platform
                      ? UiText.pick("Windows 将请求管理员授权，安装随 Vokari 提供的 VB-CABLE。系统可能要求重启；不会自动重启电脑。",
                                    "Windows will ask for administrator authorization to install the included VB-CABLE. A restart may be required; Vokari will not restart your PC automatically.")
                      : UiText.pick("安装需要管理员授权，且会短暂重启系统音频；正在进行的通话可能中断。",
                                    "Installation requires administrator approval and briefly restarts system audio; an ongoing call may be interrupted.")
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.text
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "second_notice"
                Layout.fillWidth: true
                // The sound server's two devices only bear VB-CABLE's names: no VB-Audio software or licence.
                text: root.sound_server
                      ? UiText.pick("只加入 CABLE Input 和 CABLE Output 两个设备，不改动网络或其他音频设备。",
                                    "Only CABLE Input and CABLE Output are added; network and other audio devices are untouched.")
                      : root.windows_platform
                      ? UiText.pick("VB-CABLE 由 VB-Audio 提供，采用 donationware 许可。详情与捐赠：" + root.cable_page + "。",
                                    "VB-CABLE is donationware by VB-Audio. Information and donations: " + root.cable_page + ".")
                      : UiText.pick("只安装 VokariVirtualMic 和 VokariMeetingBus，不改动网络或其他音频驱动。",
                                    "Only VokariVirtualMic and VokariMeetingBus are installed; network and other audio drivers are untouched.")
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.text_muted
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { Layout.fillHeight: true }
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                Layout.maximumHeight: 36
                spacing: 10
                Item { Layout.fillWidth: true }
                Button {
                    id: later_button
                    objectName: "later_button"
                    Layout.fillWidth: false
                    Layout.preferredWidth: 76
                    Layout.minimumWidth: 76
                    Layout.preferredHeight: 36
                    kind: "secondary"
                    font_size: 14
                    text: UiText.pick("稍后", "Later")
                    onClicked: root.later()
                }
                Button {
                    id: install_button
                    objectName: "install_button"
                    Layout.fillWidth: false
                    Layout.preferredWidth: 76
                    Layout.minimumWidth: 76
                    Layout.preferredHeight: 36
                    kind: "primary"
                    font_size: 14
                    text: UiText.pick("安装", "Install")
                    onClicked: root.install()
                }
            }
        }
    }
}
