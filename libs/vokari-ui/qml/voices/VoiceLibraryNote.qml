import QtQuick
import Vokari.Ui

// One wrapped note of the voice library: the local-only, state, guard and query messages differ
// only in text, colour and size.
ParagraphText {
    required property real column_width

    width: column_width
    height: preferred_height
    wrap: Text.WordWrap
    font_size: 12
    color: Theme.text_muted
}
