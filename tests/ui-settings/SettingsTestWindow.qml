import QtQuick
import Vokari.Ui

// The real window as the tests use it: past start-up and first run, signed in, settings open.
MainWindow {
    width: 1000
    height: 800
    startup_state_loaded: true
    signed_in: true
    first_run_wizard_open: false
    settings_visible: true
}
