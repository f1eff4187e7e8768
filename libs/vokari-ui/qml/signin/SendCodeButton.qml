import QtQuick
import Vokari.Ui

// Asks for an SMS code (sign-in in mode 0, linking in mode 2) and counts the resend wait down.
Button {
    id: root

    property var window: null
    readonly property var w: window

    kind: "secondary"
    font_size: 14
    icon_row_padding: 16
    text: w ? w.account.sms_send_label : ""
    enabled: w !== null && !w.account.phone_login_busy && w.account.sms_sign_in_available && !w.account.google_sign_in_pending
             && !w.account.google_bind_pending && w.account.sms_cooldown <= 0
    onClicked: {
        if (w.account.login_method === WindowEnums.LinkPhone)
            w.send_bind_sms_code()
        else
            w.send_sms_code()
    }
}
