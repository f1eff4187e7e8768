import QtQuick
import Vokari.Ui

// The source captured for the listen direction, as the meeting speaker row names it.
Text {
    property var window

    text: window ? window.session.active_listen_source_label : ""
    textFormat: Text.PlainText
    font.family: "monospace"
    font.pixelSize: 13
    color: Theme.dark_mode ? "#ECECEC" : "#111111"
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
    height: 51
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
