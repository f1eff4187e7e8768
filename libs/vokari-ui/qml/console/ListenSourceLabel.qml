import QtQuick
import Vokari.Ui

// The source captured for the listen direction, as the meeting speaker row names it.
DeviceNameText {
    // The session whose listen source is named; null before a host hands it in.
    required property SessionState session

    text: session ? session.active_listen_source_label : ""
    font.pixelSize: 13
    color: Theme.text
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
    height: 51
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
