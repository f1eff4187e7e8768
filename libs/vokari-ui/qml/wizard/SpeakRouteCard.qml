import QtQuick
import Vokari.Ui

// Your microphone → Vokari → the meeting's microphone, which is the virtual cable (never the
// physical microphone: the meeting would hear the untranslated voice).
AudioRouteFlow {
    required property WizardContext wizard
    readonly property MainWindowInterface w: wizard.window
    readonly property int index: w ? w.devices.speak_input_index : 0

    objectName: "SpeakRouteCard"
    x: 32
    width: wizard.block_width
    left_label: index > 0 ? (w ? w.devices.chosen_speak_input_name : "")
                          : UiText.pick("你的麦克风", "Your microphone")
    left_caption: UiText.pick("你的声音", "Your voice")
    right_label: w ? w.devices.meeting_microphone_label : ""
    right_caption: UiText.pick("会议里的麦克风", "Meeting microphone")
    right_highlighted: true
}
