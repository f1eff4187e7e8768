import QtQuick
import Vokari.Ui

// The real window as the tests use it: signed in, past start-up, 1280 × 880.
MainWindow {
    width: 1280
    height: 880
    // The window's first states, set through the tests' seam.
    Component.onCompleted: {
        write_for_test("startup_state_loaded", true)
        write_for_test("signed_in", true)
        // A signed-in user has a name of their own; the window's start value is the signed-out one.
        write_for_test("account_name", "Lin Chen")
    }
}
