import QtQuick
import Vokari.Ui

// The icon cell of a landing button's content row: 20 wide, as tall as the button.
Item {
    property string icon: ""
    property color icon_color: Theme.landing_text
    property real row_height: 44

    width: 20
    height: row_height

    LandingIcon {
        y: (parent.height - 20) / 2
        icon: parent.icon
        icon_color: parent.icon_color
    }
}
