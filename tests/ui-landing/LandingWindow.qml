import QtQuick
import Vokari.Ui

// The real window as a signed-out user meets it once start-up has loaded: 1280 × 800.
MainWindow {
    width: 1280
    height: 800
    minimumWidth: 0
    minimumHeight: 0
    // The window's first states, set through the tests' seam.
    Component.onCompleted: {
        write_for_test("startup_state_loaded", true)
        write_for_test("signed_in", false)
        write_for_test("sms_sign_in_available", true)
    }
}
