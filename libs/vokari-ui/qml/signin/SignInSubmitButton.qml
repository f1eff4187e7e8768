import QtQuick
import Vokari.Ui

// Submits the SMS code: links the phone in mode 2, signs in otherwise. An empty code does not
// disable it; the handler answers with its message.
Button {
    id: root

    property var window: null
    readonly property var w: window
    readonly property bool linking: w !== null && w.account.login_method === WindowEnums.LinkPhone
    readonly property bool busy: w !== null && w.account.phone_login_busy

    kind: "primary"
    font_size: 14
    icon_row_padding: 16
    text: linking ? (busy ? UiText.pick("正在绑定…", "Linking…") : UiText.pick("确认绑定", "Confirm link"))
                  : (busy ? UiText.pick("正在验证…", "Verifying…") : UiText.pick("登录", "Sign in"))
    enabled: w !== null && !w.account.phone_login_busy && w.account.sms_sign_in_available && !w.account.google_sign_in_pending
             && !w.account.google_bind_pending
    onClicked: {
        if (w.account.login_method === WindowEnums.LinkPhone)
            w.confirm_phone_bind()
        else
            w.verify_sms_code()
    }
}
