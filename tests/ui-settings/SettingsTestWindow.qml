import QtQuick
import Vokari.Ui

// The real window as the tests use it: past start-up and first run, signed in, settings open.
MainWindow {
    width: 1000
    height: 800
    account.startup_state_loaded: true
    account.signed_in: true
    setup.first_run_wizard_open: false
    general.settings_visible: true
}
