import QtQuick
import Vokari.Ui

// The panel's last row: an 80 px Cancel at the right. Always enabled, so a stuck flow can be left.
Item {
    id: root

    // The window whose sign-in or binding the button cancels.
    required property MainWindowInterface window

    // Cancels the link or the sign-in in progress, then withdraws the request that opened the screen.
    function cancel() {
        window.account_controller.cancel_sign_in()
    }

    implicitHeight: 36

    Button {
        objectName: "cancel_button"
        x: root.width - 80
        width: 80
        height: 36
        kind: "secondary"
        font_size: 14
        text: UiText.pick("取消", "Cancel")
        onClicked: root.cancel()
    }
}
