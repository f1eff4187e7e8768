import QtQuick
import Vokari.Ui

// The real window as the tests use it: past start-up, signed in, first run not finished.
MainWindow {
    width: 1100
    height: 720
    account.startup_state_loaded: true
    account.signed_in: true
    // The wizard's state is the window's own: set through the tests' seam.
    Component.onCompleted: write_for_test("first_run_wizard_open", true)
}
