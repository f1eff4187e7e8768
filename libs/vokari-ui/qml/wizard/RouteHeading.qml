import QtQuick
import Vokari.Ui

// The grey line above a route diagram, one line in an 18 px slot.
ParagraphText {
    required property real block_width

    x: 32
    width: block_width
    height: 18
    font_size: 12
    color: Theme.text_muted
}
