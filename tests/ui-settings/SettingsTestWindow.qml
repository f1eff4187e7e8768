import QtQuick
import Vokari.Ui

// The real window as the tests use it: past start-up and first run, signed in, settings open.
MainWindow {
    width: 1000
    height: 800
    // The window's first states, set through the tests' seam.
    Component.onCompleted: {
        write_for_test("startup_state_loaded", true)
        write_for_test("signed_in", true)
        write_for_test("settings_visible", true)
        write_for_test("first_run_wizard_open", false)
    }
}
