import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// A step title of the setup example: 14 px, semi-bold, wrapped at the column's width.
Text {
    Layout.fillWidth: true
    textFormat: Text.PlainText
    font.pixelSize: 14
    font.weight: Font.DemiBold
    color: Theme.text
    wrapMode: Text.WordWrap
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
