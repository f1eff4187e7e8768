import QtQuick
import Vokari.Ui

// The panel that a route language field opens under its box: the service's languages, or the
// two fixed choices while it lists none, and the field's note at the bottom.
Rectangle {
    id: root

    required property var field

    readonly property bool has_options: !!field && field.option_count > 0
    readonly property real list_height: !has_options ? 82 : Math.min(40 * field.option_count + 8, 320)

    objectName: "LanguageDropdown"
    width: 260
    height: field ? field.panel_height : 0
    radius: 8
    color: Theme.input_background
    border.width: 1
    border.color: Theme.border

    Loader {
        objectName: "pair_choice_slot"
        active: !root.has_options
        sourceComponent: LanguagePairChoicePanel {
            field: root.field
        }
    }

    Loader {
        objectName: "language_list_slot"
        active: root.has_options
        sourceComponent: LanguageDropdownList {
            field: root.field
        }
    }

    Loader {
        objectName: "note_slot"
        active: !!root.field && root.field.note !== ""
        x: 1
        y: root.list_height
        sourceComponent: Item {
            objectName: "LanguageDropdownNote"
            width: 258
            height: root.field.note_height

            Rectangle {
                x: 8
                y: 0
                width: 242
                height: 1
                color: Theme.border
            }

            ParagraphText {
                objectName: "dropdown_note"
                x: 12
                y: 9
                width: 234
                height: preferred_height
                text: root.field.note
                font_size: 12
                color: Theme.text_muted
                wrap: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
