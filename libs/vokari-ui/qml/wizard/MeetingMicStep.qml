import QtQuick
import Vokari.Ui

// The virtual-cable step's device block: the device the meeting application takes as its
// microphone and its state, then where the meeting's own audio comes from on this platform. The
// microphone is named by the virtual cable, never the physical microphone: the meeting would
// otherwise get the untranslated voice.
WizardStepFrame {
    id: root

    readonly property MainWindowInterface w: wizard.window
    readonly property bool windows: w ? w.shell.windows_platform : false
    readonly property bool missing: w ? w.devices.virtual_cable_missing : false
    readonly property bool installing: w ? w.devices.cable_installing : false
    // No sound server answered: the cable is not known to be missing, only not ready.
    readonly property bool unchecked: w ? w.devices.cables_unchecked : false

    objectName: "MeetingMicStep"

    SetupStepCard {
        objectName: "virtual_microphone_card"
        width: root.card_width
        title: !root.windows ? "VokariVirtualMic"
             : root.missing ? UiText.pick("虚拟麦克风", "Virtual microphone")
             : (root.w ? root.w.devices.meeting_microphone_label : "")
        title_monospace: true
        description: UiText.pick("会议软件里的麦克风", "Microphone in meeting apps")
        status_text: root.installing ? UiText.pick("安装中", "Installing")
                   : root.unchecked && root.w ? root.w.devices.virtual_driver_status_text
                   : root.missing && root.windows ? UiText.pick("未配置", "Not configured")
                   : root.missing ? UiText.pick("未安装", "Not installed")
                   : root.windows ? UiText.pick("已就绪", "Ready")
                   : UiText.pick("已安装", "Installed")
        status_ok: !root.missing && !root.unchecked
    }
    Loader {
        active: root.windows
        visible: active
        sourceComponent: BuiltInCaptureRow {
            width: root.card_width
            meeting_bus: root.w ? root.w.devices.meeting_bus_selected : false
            hifi_ready: root.w ? root.w.setup.hifi_cable_ready : false
        }
    }
    Loader {
        active: !root.windows
        visible: active
        sourceComponent: WizardMeetingSpeakerRow {
            width: root.card_width
            missing: root.missing
            installing: root.installing
        }
    }
}
