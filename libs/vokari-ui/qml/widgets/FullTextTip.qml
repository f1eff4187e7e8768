import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// The whole of a text its line had to cut, shown while the pointer rests on the line: a device
// or route name stays readable where the layout leaves it no more room.
Toolkit.ToolTip {
    id: tip

    property string full_text: ""
    // The pointer is on the line and the line shows less than the whole text.
    property bool hovered: false
    property bool cut: false

    objectName: "full_text_tip"
    visible: hovered && cut && full_text !== ""
    delay: 400
    text: full_text
    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.text
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        radius: 6
        color: Theme.surface_raised
        border.width: 1
        border.color: Theme.border
    }
}
