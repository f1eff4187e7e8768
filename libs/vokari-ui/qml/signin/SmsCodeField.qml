import QtQuick
import Vokari.Ui

// The SMS code as typed; Enter does not submit, and the verify handlers check the 6 digits.
TextField {
    id: root

    // The sign-in state the code is typed into; null before a host hands it in.
    required property AccountState account
    // The action that writes it.
    required property AccountController actions

    height: 38
    text: account ? account.sms_code : ""
    placeholder: UiText.pick("6 位验证码", "6-digit code")
    accessible_label: UiText.pick("短信验证码", "SMS code")
    read_only: account === null || account.phone_login_busy || !account.sms_sign_in_available
    onEdited: (value) => actions.edit_sms_code(value)
}
