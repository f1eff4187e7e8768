import QtQuick
import Vokari.Ui

// The grey line above a route diagram, one line in an 18 px slot.
ParagraphText {
    property var wizard: null

    x: 32
    width: wizard ? wizard.block_width : -64
    height: 18
    font_size: 12
    color: Theme.text_muted
}
