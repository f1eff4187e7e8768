import QtQuick
import Vokari.Ui

// The grey line above the first caption: the day its captions began and the session's title.
ParagraphText {
    objectName: "CaptionDayLine"
    property var stream: null
    height: preferred_height
    text: LiveText.day_word(stream ? stream.session_day : "", UiText.english) + " " + (stream ? stream.session_title : "")
    font_size: 12
    line_height: 18
    wrap: Text.WordWrap
    color: Theme.text_muted
    horizontal_alignment: Text.AlignHCenter
}
