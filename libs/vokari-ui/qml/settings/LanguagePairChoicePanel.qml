import QtQuick
import Vokari.Ui

// The two fixed choices of a language field whose service has not listed its languages yet:
// Chinese and English, the current one marked.
Item {
    id: root

    required property var field

    objectName: "LanguagePairChoicePanel"
    width: 260
    height: 82

    NavIcon {
        objectName: "pair_choice_0"
        x: 4
        y: 4
        width: 252
        height: 34
        label: root.field ? root.field.chinese_option : ""
        selected: !!root.field && root.field.current_index === 0
        onClicked: if (root.field) root.field.option_chosen(0)
    }

    NavIcon {
        objectName: "pair_choice_1"
        x: 4
        y: 40
        width: 252
        height: 34
        label: root.field ? root.field.english_option : ""
        selected: !!root.field && root.field.current_index === 1
        onClicked: if (root.field) root.field.option_chosen(1)
    }
}
