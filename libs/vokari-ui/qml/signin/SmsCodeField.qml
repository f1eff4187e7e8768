import QtQuick
import Vokari.Ui

// The SMS code as typed; Enter does not submit, and the verify handlers check the 6 digits.
TextField {
    id: root

    property var window: null
    readonly property var w: window

    height: 38
    text: w ? w.account.sms_code : ""
    placeholder: UiText.pick("6 位验证码", "6-digit code")
    accessible_label: UiText.pick("短信验证码", "SMS code")
    read_only: w === null || w.account.phone_login_busy || !w.account.sms_sign_in_available
    onEdited: (value) => w.account.sms_code = value
}
