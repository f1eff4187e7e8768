import QtQuick
import Vokari.Ui

// Submits the SMS code: links the phone in mode 2, signs in otherwise. An empty code does not
// disable it; the handler answers with its message.
Button {
    id: root

    // The window whose code check or phone binding the button fires.
    required property MainWindowInterface window
    readonly property bool linking: window !== null && window.account.login_method === WindowEnums.LinkPhone
    readonly property bool busy: window !== null && window.account.phone_login_busy

    kind: "primary"
    font_size: 14
    icon_row_padding: 16
    text: linking ? (busy ? UiText.pick("正在绑定…", "Linking…") : UiText.pick("确认绑定", "Confirm link"))
                  : (busy ? UiText.pick("正在验证…", "Verifying…") : UiText.pick("登录", "Sign in"))
    enabled: window !== null && !window.account.phone_login_busy && window.account.sms_sign_in_available && !window.account.google_sign_in_pending
             && !window.account.google_bind_pending
    onClicked: {
        if (window.account.login_method === WindowEnums.LinkPhone)
            window.account_controller.confirm_phone_bind()
        else
            window.account_controller.request_sms_check()
    }
}
