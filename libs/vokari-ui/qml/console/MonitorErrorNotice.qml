import QtQuick
import Vokari.Ui

// The application's message about an ear-monitor change it could not apply or save.
ParagraphText {
    font_size: 12
    wrap: Text.WordWrap
    color: Theme.danger
}
