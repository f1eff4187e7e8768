import QtQuick

// The label cell of a landing button's content row: exactly as wide as its text.
LandingText {
    property real row_height: 44

    width: implicitWidth
    height: row_height
    vertical_alignment: Text.AlignVCenter
}
