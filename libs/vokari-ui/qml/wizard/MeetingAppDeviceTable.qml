import QtQuick
import Vokari.Ui

// What to select in the meeting application. The microphone is the virtual cable's output, named
// by the window (never the physical microphone, whose voice is untranslated); the copy buttons
// put the device's name alone on the clipboard through the application.
WizardStepFrame {
    id: root

    readonly property MainWindowInterface w: wizard.window
    readonly property bool windows: w ? w.shell.windows_platform : false
    readonly property bool english: w ? w.shell.english_ui : false
    // Off Windows, Linux included although it keeps the Windows layout.
    readonly property bool copyable: !windows || (w ? w.shell.linux_platform : false)
    readonly property string microphone_name: w ? w.devices.meeting_microphone_label : ""
    readonly property string speaker_name: w ? w.devices.listen_source_label : ""
    // The device names alone, for the clipboard: never a state or a sentence.
    readonly property string microphone_copy: w ? w.devices.meeting_microphone_copy_name : ""
    readonly property string speaker_copy: w ? w.devices.meeting_speaker_copy_name : ""
    readonly property real label_column: Math.max(microphone_row.label_needed, speaker_row.label_needed)

    objectName: "MeetingAppDeviceTable"

    MeetingAppDeviceRow {
        id: microphone_row
        objectName: "microphone_row"
        row_width: root.card_width
        label_width: root.label_column
        label: root.windows ? (root.english ? "Meeting microphone" : "会议麦克风") : UiText.pick("麦克风", "Microphone")
        device_name: root.microphone_name
        show_copy_button: root.copyable && root.microphone_copy !== ""
        onCopy_clicked: if (root.w) root.w.settings_controller.copy_text(root.microphone_copy)
    }
    MeetingAppDeviceRow {
        id: speaker_row
        objectName: "speaker_row"
        row_width: root.card_width
        label_width: root.label_column
        label: root.windows ? (root.english ? "Meeting speaker" : "会议扬声器") : UiText.pick("扬声器", "Speaker")
        device_name: root.speaker_name
        show_divider: false
        show_copy_button: root.copyable && root.speaker_copy !== ""
        names_device: root.speaker_name !== "" && (!root.w || root.speaker_name !== root.w.devices.headphones_capture_label)
        onCopy_clicked: if (root.w) root.w.settings_controller.copy_text(root.speaker_copy)
    }
}
