import QtQuick
import Vokari.Ui

// The window's derived values and keyboard rules, kept apart from its composition. The window
// makes one and hands itself over as `window`.
QtObject {
    property var window

    // The Escape shortcut: whether it is enabled, and what it does when it fires.
    property bool escape_enabled: false
    function run_escape() {
    }

    // Key presses of the window's key scopes ("main" sees them before the layers; "service",
    // "language", "device" and "list" are the pickers'). A key left unaccepted passes on.
    function handle_key(scope, event) {
        event.accepted = false
    }
}
