import QtQuick
import Vokari.Ui

// Asks for an SMS code (sign-in in mode 0, linking in mode 2) and counts the resend wait down.
Button {
    id: root

    // The window whose SMS callbacks the button fires; its sign-in state gives the label.
    required property MainWindowInterface window

    kind: "secondary"
    font_size: 14
    icon_row_padding: 16
    text: window ? window.account.sms_send_label : ""
    enabled: window !== null && !window.account.phone_login_busy && window.account.sms_sign_in_available && !window.account.google_sign_in_pending
             && !window.account.google_bind_pending && window.account.sms_cooldown <= 0
    onClicked: {
        if (window.account.login_method === WindowEnums.LinkPhone)
            window.account_controller.send_bind_sms_code()
        else
            window.account_controller.request_sms_code()
    }
}
