import QtQuick
import Vokari.Ui

// One entry of the demo conversation: a language badge, the speaker and status line, what was
// said and its translation (muted while pending).
Item {
    id: message

    property bool english_side: false
    property string speaker_label: ""
    property string status_label: ""
    property string source_text: ""
    property string translation_text: ""
    property bool translation_pending: false

    readonly property real translation_height: Math.max(24, translation.implicitHeight)

    height: Math.max(32, source.height + 27.2 + translation_height)

    Rectangle {
        objectName: "badge"
        width: 32
        height: 32
        radius: 8
        color: message.english_side ? Theme.landing_bubble : Theme.landing_selected
        LandingText {
            width: 32
            height: 32
            text: message.english_side ? "EN" : "ZH"
            font_size: 12
            medium: true
            horizontal_alignment: Text.AlignHCenter
            vertical_alignment: Text.AlignVCenter
            color: message.english_side ? Theme.landing_text_secondary : Theme.landing_text_accent
        }
    }
    Item {
        x: 44
        width: message.width - 44
        height: message.height
        LandingText {
            objectName: "speaker_label"
            width: parent.width
            height: 19.2
            text: message.speaker_label
            font_size: 12
            color: Theme.landing_text_secondary
        }
        LandingText {
            objectName: "status_label"
            width: parent.width
            height: 19.2
            text: message.status_label
            font_size: 12
            color: Theme.landing_text_secondary
            horizontal_alignment: Text.AlignRight
        }
        LandingText {
            id: source
            objectName: "source_text"
            y: 23.2
            width: parent.width
            height: implicitHeight
            text: message.source_text
            wrap: Text.WordWrap
        }
        LandingText {
            id: translation
            objectName: "translation_text"
            y: source.height + 27.2
            width: parent.width
            height: message.translation_height
            text: message.translation_text
            font_size: 14
            wrap: Text.WordWrap
            color: message.translation_pending ? Theme.landing_text_secondary : Theme.landing_text_accent
        }
    }
}
