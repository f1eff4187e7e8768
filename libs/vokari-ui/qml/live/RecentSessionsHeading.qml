import QtQuick
import Vokari.Ui

// "最近" above the recent sessions of the sidebar.
Text {
    objectName: "RecentSessionsHeading"
    width: 232
    height: 38
    text: UiText.pick("最近", "Recent")
    textFormat: Text.PlainText
    font.pixelSize: 12
    color: Theme.text_muted
    verticalAlignment: Text.AlignBottom
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
