import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// A step body of the setup example, in the secondary colour, wrapped at the column's width.
ParagraphText {
    Layout.fillWidth: true
    Layout.preferredHeight: preferred_height
    font_size: 14
    wrap: Text.WordWrap
    color: Theme.text_muted
}
