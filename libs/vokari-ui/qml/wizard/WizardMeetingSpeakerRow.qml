import QtQuick
import Vokari.Ui

// Elsewhere the meeting application plays into the virtual meeting speaker; its state.
SetupStepCard {
    property bool missing: false
    property bool installing: false

    objectName: "WizardMeetingSpeakerRow"
    title: "VokariMeetingBus"
    title_monospace: true
    description: UiText.pick("会议软件里的扬声器", "Speaker in meeting apps")
    status_text: installing ? UiText.pick("安装中", "Installing")
               : missing ? UiText.pick("未安装", "Not installed")
               : UiText.pick("已安装", "Installed")
    status_ok: !missing
    show_divider: false
}
