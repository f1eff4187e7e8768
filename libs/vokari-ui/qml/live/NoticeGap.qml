import QtQuick

// A fixed gap of the notice column; draws nothing.
Rectangle {
    objectName: "NoticeGap"
    property real gap: 20
    height: gap
    color: "transparent"
    border.width: 0
}
