import QtQuick
import Vokari.Ui

// The real window as the tests use it: signed in, past start-up, 1280 × 880.
MainWindow {
    width: 1280
    height: 880
    account.startup_state_loaded: true
    account.signed_in: true
}
