import QtQuick
import Vokari.Ui

// Recommends the optional Hi-Fi Cable and opens its guide at entry 1. The block reads no cable
// state: it reads the same whether the cable is absent, installed or ready, and the guide it
// opens tells which.
Item {
    id: root

    required property WizardContext wizard
    readonly property MainWindowInterface w: wizard.window
    readonly property bool english: w ? w.shell.english_ui : false
    readonly property real button_width: Math.max(width, 80)

    objectName: "HifiCableOffer"
    x: 32
    width: wizard.block_width
    height: description.preferred_height + 12 + 36
    implicitHeight: height

    ParagraphText {
        id: description
        objectName: "description"
        width: root.width
        height: preferred_height
        text: root.english ? "For a better experience, add optional Hi-Fi Cable to separate meeting audio from translated speech. You can skip it."
                           : "为了更好的体验，推荐安装可选的 Hi-Fi Cable，将会议原声与译音分开。也可以跳过。"
        font_size: 14
        wrap: Text.WordWrap
        color: Theme.text_muted
    }

    Button {
        id: guide_button
        objectName: "guide_button"
        kind: "primary"
        y: description.preferred_height + 12
        width: root.button_width
        height: 36
        font_size: 14
        text: root.english ? "Hi-Fi Cable installation guide" : "Hi-Fi Cable 安装引导"
        onClicked: if (root.w) root.w.wizard_controller.open_hifi_guide(WindowEnums.WizardEntry)
    }
    HighlightTargetPublisher {
        item: guide_button
        window: root.w
        entry: WindowEnums.WizardEntry
    }
}
