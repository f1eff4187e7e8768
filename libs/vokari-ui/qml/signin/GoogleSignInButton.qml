import QtQuick
import Vokari.Ui

// Google sign-in (mode 0) or linking (mode 1) through the system browser. Either pending browser
// flow, a running SMS request or a service without Google sign-in keeps it disabled.
Button {
    id: root

    // The window whose sign-in state the button follows and whose Google callbacks it fires.
    required property MainWindowInterface window
    readonly property bool linking: window !== null && window.account.login_method === WindowEnums.LinkGoogle
    readonly property bool waiting: window !== null && (linking ? window.account.google_bind_pending : window.account.google_sign_in_pending)

    kind: "primary"
    font_size: 14
    icon_row_padding: 16
    text: waiting ? UiText.pick("正在等待浏览器授权…", "Waiting for browser authorization…")
        : linking ? UiText.pick("使用 Google 账号绑定", "Link with Google")
        : UiText.pick("使用 Google 账号继续", "Continue with Google")
    enabled: window !== null && !window.account.google_sign_in_pending && !window.account.phone_login_busy && !window.account.google_bind_pending
             && window.account.google_sign_in_available
    onClicked: {
        if (window.account.login_method === WindowEnums.LinkGoogle)
            window.account_controller.bind_google()
        else
            window.account_controller.request_google_sign_in()
    }
}
