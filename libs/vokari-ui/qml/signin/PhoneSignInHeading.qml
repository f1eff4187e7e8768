import QtQuick
import Vokari.Ui

// A caption between two thin lines of equal width, 8 px from each.
Item {
    id: root

    // The sign-in state that says whether a phone is being linked; null before a host hands it in.
    required property AccountState account
    readonly property bool linking: account !== null && account.login_method === WindowEnums.LinkPhone
    readonly property real line_width: Math.max(0, (width - caption.implicitWidth - 16) / 2)
    readonly property color line_color: Theme.border

    implicitHeight: 18

    Rectangle {
        objectName: "left_line"
        x: 0
        y: 8.5
        width: root.line_width
        height: 1
        color: root.line_color
    }
    Text {
        id: caption
        objectName: "caption"
        x: root.line_width + 8
        width: implicitWidth
        height: 18
        text: root.linking ? UiText.pick("输入要绑定的手机号", "Phone number to link")
                           : UiText.pick("或使用手机号登录", "Or sign in with a phone number")
        textFormat: Text.PlainText
        font.pixelSize: 12
        verticalAlignment: Text.AlignVCenter
        color: Theme.text_muted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Rectangle {
        objectName: "right_line"
        x: caption.x + caption.width + 8
        y: 8.5
        width: root.line_width
        height: 1
        color: root.line_color
    }
}
