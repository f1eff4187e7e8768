import QtQuick
import Vokari.Ui

// What installing the virtual cable driver does on this platform.
NoticeCard {
    required property WizardContext wizard
    readonly property bool windows: wizard.windows
    readonly property bool on_linux: wizard.on_linux

    objectName: "DriverInstallNote"
    x: 32
    width: wizard.block_width
    // Where the meeting's own audio comes from, as the next step's table names it: the meeting
    // app captured by Vokari, or the Hi-Fi Cable the meeting plays into.
    readonly property bool meeting_bus: wizard.window ? wizard.window.devices.meeting_bus_selected : false
    readonly property string devices_sentence: meeting_bus
        ? UiText.pick("会议麦克风选择 CABLE Output，扬声器选择 Hi-Fi Cable Input。",
                      "Select CABLE Output as the meeting microphone and Hi-Fi Cable Input as its speaker.")
        : UiText.pick("会议麦克风选择 CABLE Output，对方声音选择会议应用。",
                      "Select CABLE Output as the meeting microphone and select the meeting app as the incoming source.")
    text: PlatformInfo.cable_installer === PlatformInfo.SoundServerModules
        ? UiText.pick("Vokari 把 VB-CABLE 加入本机的声音服务并自动配置，无需授权。",
                      "Vokari adds VB-CABLE to this computer's sound server and configures it; no authorization is needed. ") + devices_sentence
        : windows && on_linux
        ? UiText.pick("安装包已包含 VB-CABLE；授权安装后自动配置。",
                      "The installer includes VB-CABLE and configures it after authorization. ") + devices_sentence
        : windows
        ? UiText.pick("Windows 安装包已包含 VB-CABLE；授权安装后自动配置。",
                      "The Windows installer includes VB-CABLE and configures it after authorization. ") + devices_sentence
        : UiText.pick("安装会短暂重启系统音频，正在进行的通话可能中断；不会改动网络或其他音频驱动。",
                      "Installing briefly restarts system audio and may interrupt a call. Network and other audio drivers are untouched.")
}
