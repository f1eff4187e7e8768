import QtQuick
import Vokari.Ui

// The permissions step: the microphone (required; opens the system's microphone settings) and
// system audio recording (optional, or not needed at all on Windows).
WizardStepFrame {
    id: root

    readonly property MainWindowInterface w: wizard.window
    readonly property bool windows: w ? w.shell.windows_platform : false
    readonly property bool on_linux: w ? w.shell.linux_platform : false

    objectName: "MicPermissionStep"

    SetupStepCard {
        objectName: "microphone_card"
        width: root.card_width
        icon: "mic"
        title: UiText.pick("麦克风", "Microphone")
        badge_text: UiText.pick("必需", "Required")
        description: UiText.pick("翻译你自己讲话", "Translates what you say")
        action_text: UiText.pick("打开麦克风权限设置", "Open microphone settings")
        onAction: if (root.w) root.w.wizard_controller.open_microphone_privacy_settings()
    }
    SetupStepCard {
        objectName: "system_audio_card"
        width: root.card_width
        icon: "monitor"
        title: UiText.pick("系统录音", "System audio recording")
        badge_text: root.windows ? UiText.pick("无需授权", "No permission needed") : UiText.pick("可选", "Optional")
        description: root.windows && root.on_linux
            ? UiText.pick("系统或应用音频直接从声音服务器采集，不需要麦克风权限。",
                          "System or per-app audio is taken from the sound server and does not require microphone permission.")
            : root.windows
            ? UiText.pick("Windows 系统或应用音频使用环回采集，不需要麦克风权限。",
                          "Windows system or per-app audio uses loopback capture and does not require microphone permission.")
            : UiText.pick("仅系统声音或按应用采集需要；请在系统设置 → 隐私与安全性 → 仅系统音频录制中检查。",
                          "Only needed for system or per-app capture. Check System Settings → Privacy & Security → System Audio Recording Only.")
        show_divider: false
    }
}
