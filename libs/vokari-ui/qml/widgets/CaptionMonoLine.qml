import QtQuick
import Vokari.Ui

// The short monospace detail line of a caption block (its time), 18 px high, in the secondary
// grey. The block places it in the first or the third slot of its detail row.
Text {
    height: 18
    textFormat: Text.PlainText
    font.family: "monospace"
    font.pixelSize: 12
    color: Theme.text_muted
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
