import QtQuick
import Vokari.Ui

// The one grey sentence under the language fields that says what each side speaks and hears.
Item {
    id: root

    required property MainWindowInterface window
    readonly property string sentence: ServicePageLogic.route_sentence(
        window && window.devices.language_catalogue_mode ? window.devices.language_picker_rows : null,
        window ? window.history.source_language_row : -1, window ? window.history.target_language_row : -1,
        window ? window.general.english_ui : false, window ? window.devices.language_pair_index : 0, UiText.english)

    objectName: "RouteSummary"
    height: paragraph.preferred_height + 6
    implicitHeight: height

    ParagraphText {
        id: paragraph
        objectName: "route_sentence"
        x: 0
        y: 6
        width: root.width
        height: preferred_height
        text: root.sentence
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.sentence
    }
}
