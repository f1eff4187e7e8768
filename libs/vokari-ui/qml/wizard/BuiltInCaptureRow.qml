import QtQuick
import Vokari.Ui

// On Windows the meeting's audio is captured from the meeting application or the system itself:
// no virtual speaker is needed.
SetupStepCard {
    objectName: "BuiltInCaptureRow"
    title: UiText.pick("内置会议音频采集", "Built-in meeting audio capture")
    description: UiText.pick("选择会议应用或系统声音，无需虚拟扬声器", "Choose the meeting app or system audio; no virtual speaker needed")
    status_text: UiText.pick("已包含", "Included")
    status_ok: true
    show_divider: false
}
