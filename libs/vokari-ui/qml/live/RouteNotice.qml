import QtQuick
import Vokari.Ui

// The directions' status lines during a personal session: amber while a direction is affected,
// green once every direction works again.
Rectangle {
    id: root
    objectName: "RouteNotice"
    required property SessionState session
    height: notice_text.height + 16
    color: Theme.window_background

    Text {
        id: notice_text
        objectName: "notice_text"
        x: 32
        y: 8
        width: Math.max(parent.width - 64, 0)
        text: root.session.route_text
        textFormat: Text.PlainText
        font.pixelSize: 14
        wrapMode: Text.WordWrap
        color: root.session.route_warning ? (Theme.warning_text) : (Theme.success_text)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
