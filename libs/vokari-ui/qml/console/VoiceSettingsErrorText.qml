import QtQuick
import Vokari.Ui

// The error of the last change of the voice settings, in the interface language.
ParagraphText {
    // The voices state that holds the error; null before a host hands it in.
    required property VoicesState voices

    text: voices ? voices.voice_settings_error_display : ""
    font_size: 12
    wrap: Text.WordWrap
    color: Theme.danger
}
