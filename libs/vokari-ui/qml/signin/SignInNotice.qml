import QtQuick
import Vokari.Ui

// The small grey note under the Google button (`phone` false) or under the phone form (`phone`
// true): the application's message when there is one, else a fixed note for the mode.
Text {
    id: root

    // The window whose sign-in messages the note shows.
    required property MainWindowInterface window
    property bool phone: false

    readonly property bool conflict: phone && window !== null && window.account.phone_login_step === WindowEnums.PhoneTaken

    function google_text() {
        if (window.account.account_notice !== "")
            return window.account.account_notice_display
        if (window.account.login_method === WindowEnums.LinkGoogle)
            return UiText.pick("绑定不会退出当前账号；取消或失败不会改动账号",
                               "Linking never signs you out; cancelling or failing leaves the account unchanged")
        return UiText.pick("将在系统浏览器中安全登录；Vokari 不获取你的 Google 密码",
                           "Sign-in opens in your system browser; Vokari never sees your Google password")
    }
    function phone_text() {
        if (conflict)
            return UiText.pick("此手机号码已属于另外一个账号。请使用未注册的手机号码绑定。", "This phone number belongs to another account. Please link an unregistered phone number.")
        if (window.account.phone_login_message !== "")
            return window.account.phone_login_message_display
        if (window.account.sms_sign_in_available && window.account.login_method === WindowEnums.LinkPhone)
            return UiText.pick("将向该手机号发送绑定验证码", "A linking code will be sent to this phone number")
        if (window.account.sms_sign_in_available)
            return UiText.pick("验证码短信可能产生运营商费用", "The SMS code may incur carrier charges")
        return UiText.pick("短信登录暂不可用", "SMS sign-in is unavailable")
    }

    text: window === null ? "" : phone ? phone_text() : google_text()
    textFormat: Text.PlainText
    font.pixelSize: 12
    wrapMode: Text.WordWrap
    color: conflict ? (Theme.danger) : (Theme.text_muted)
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
