pragma ComponentBehavior: Bound
import QtQuick
import Vokari.Ui

// Stands for a settings page that this version does not have yet, and says so to the user, so
// that every entry of the navigation leads somewhere.
Item {
    id: root

    required property var window
    // What is missing, as one subject ("The contact page").
    property string what: ""

    ParagraphText {
        objectName: "not_built_notice"
        x: 28
        y: 8
        width: Math.max(root.width - 56, 0)
        height: preferred_height
        text: root.what + UiText.pick("：此版本尚未提供。", ": not available in this version yet.")
        font_size: 14
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
