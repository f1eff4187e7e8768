import QtQuick
import Vokari.Ui

// On Windows the meeting's audio is captured from the meeting application or the system itself:
// no virtual speaker is needed. With the Hi-Fi Cable chosen the meeting plays into it instead,
// and the row says so, as the note below it and the next step's table do.
SetupStepCard {
    property bool meeting_bus: false
    property bool hifi_ready: false

    objectName: "BuiltInCaptureRow"
    title: meeting_bus ? UiText.pick("经 Hi-Fi Cable 接收会议音频", "Meeting audio through Hi-Fi Cable")
                       : UiText.pick("内置会议音频采集", "Built-in meeting audio capture")
    description: meeting_bus ? UiText.pick("会议扬声器选择 Hi-Fi Cable Input，Vokari 从它接收对方声音",
                                           "The meeting's speaker is Hi-Fi Cable Input; Vokari receives the call from it")
                             : UiText.pick("选择会议应用或系统声音，无需虚拟扬声器", "Choose the meeting app or system audio; no virtual speaker needed")
    // The chosen cable may have gone since it was chosen: the pill says so rather than "Ready".
    status_text: !meeting_bus ? UiText.pick("已包含", "Included")
               : hifi_ready ? UiText.pick("已就绪", "Ready") : UiText.pick("未就绪", "Not ready")
    status_ok: !meeting_bus || hifi_ready
    show_divider: false
}
