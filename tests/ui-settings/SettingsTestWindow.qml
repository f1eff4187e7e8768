import QtQuick
import Vokari.Ui

// The real window as the tests use it: past start-up and first run, signed in, settings open.
MainWindow {
    width: 1000
    height: 800
    account.startup_state_loaded: true
    account.signed_in: true
    general.settings_visible: true
    // The wizard's state is the window's own: set through the tests' seam.
    Component.onCompleted: write_for_test("first_run_wizard_open", false)
}
