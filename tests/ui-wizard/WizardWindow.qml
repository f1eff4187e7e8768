import QtQuick
import Vokari.Ui

// The real window as the tests use it: past start-up, signed in, first run not finished.
MainWindow {
    width: 1100
    height: 720
    account.startup_state_loaded: true
    account.signed_in: true
    setup.first_run_wizard_open: true
}
