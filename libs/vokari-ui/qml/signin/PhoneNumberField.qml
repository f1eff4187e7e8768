import QtQuick
import Vokari.Ui

// Country code (86 px) and number side by side; both write straight into the sign-in state, accept any
// text (the send handlers check it) and refuse typing while a request runs or SMS is not offered.
Item {
    id: root

    // The sign-in state the fields show and write; null before a host hands it in.
    required property AccountState account
    // The actions that write them.
    required property AccountController actions
    readonly property bool locked: account === null || account.phone_login_busy || !account.sms_sign_in_available

    implicitHeight: 38

    TextField {
        objectName: "country_code_field"
        x: 0
        width: 86
        height: 38
        text: root.account ? root.account.phone_country_code : ""
        placeholder: "+86"
        accessible_label: UiText.pick("国家或地区区号", "Country code")
        read_only: root.locked
        onEdited: (value) => root.actions.edit_country_code(value)
    }
    TextField {
        objectName: "number_field"
        x: 94
        width: root.width - 94
        height: 38
        text: root.account ? root.account.phone_number : ""
        placeholder: UiText.pick("手机号", "Phone number")
        accessible_label: UiText.pick("手机号", "Phone number")
        read_only: root.locked
        onEdited: (value) => root.actions.edit_phone_number(value)
    }
}
