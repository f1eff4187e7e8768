import QtQuick
import Vokari.Ui

// The real window as a signed-out user meets it once start-up has loaded: 1280 × 800.
MainWindow {
    width: 1280
    height: 800
    minimumWidth: 0
    minimumHeight: 0
    account.startup_state_loaded: true
    account.signed_in: false
    account.sms_sign_in_available: true
}
