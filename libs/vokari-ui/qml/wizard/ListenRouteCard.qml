import QtQuick
import Vokari.Ui

// The meeting's speaker → Vokari → the device on which the user hears the translation.
AudioRouteFlow {
    required property WizardContext wizard
    readonly property MainWindowInterface w: wizard.window

    objectName: "ListenRouteCard"
    x: 32
    width: wizard.block_width
    left_label: w ? w.devices.listen_source_label : ""
    left_caption: UiText.pick("会议里的扬声器", "Meeting speaker")
    left_highlighted: true
    right_label: w ? w.devices.chosen_voice_output_name : ""
    right_caption: UiText.pick("你听到译声", "You hear the translation")
}
