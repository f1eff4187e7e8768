import QtQuick
import Vokari.Ui

// The error of the last change of the voice settings, in the interface language.
ParagraphText {
    property var window

    text: window ? window.general.voice_settings_error_display : ""
    font_size: 12
    wrap: Text.WordWrap
    color: Theme.dark_mode ? "#F06363" : "#DC2626"
}
