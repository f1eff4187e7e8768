import QtQuick
import Vokari.Ui

// Who is signed in: a round badge with a person icon, the account's name on one line and its
// detail line under it; signed out, the same card says so. It grows with the detail line.
Rectangle {
    id: root

    property bool signed_in: false
    property string account_name: ""
    // The application's Chinese detail text, shown in the interface language.
    property string account_detail_text: ""

    readonly property real text_width: Math.max(0, width - 90)

    height: Math.max(80, detail.preferred_height + 56)
    implicitHeight: height
    radius: 12
    color: Theme.window_background
    border.width: 1
    border.color: Theme.border

    Rectangle {
        objectName: "badge"
        x: 16
        y: (root.height - 44) / 2
        width: 44
        height: 44
        radius: 22
        color: Theme.accent_tint

        CardIcon {
            x: 11
            y: 11
            width: 22
            height: 22
            icon: "user"
            color: Theme.accent
        }
    }

    ParagraphText {
        objectName: "name_line"
        x: 74
        y: 16
        width: root.text_width
        height: 24
        text: root.signed_in ? root.account_name : UiText.pick("尚未登录", "Not signed in")
        font_size: 20
        font_weight: 600
        color: Theme.text
        overflow: Text.ElideRight
    }

    ParagraphText {
        id: detail
        objectName: "detail_line"
        x: 74
        y: 44
        width: root.text_width
        height: preferred_height
        text: root.signed_in ? RuntimeTextBridge.translate(root.account_detail_text, RuntimeTextBridge.revision)
                             : UiText.pick("使用 Google 账号或手机号登录，即可管理账号与余额。",
                                           "Sign in with Google or a phone number to manage your account and balance.")
        font_size: 12
        color: Theme.text_muted
        wrap: Text.Wrap
    }
}
