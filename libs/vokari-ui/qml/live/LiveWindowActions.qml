import QtQuick
import Vokari.Ui

// The window actions of the live header: the account entry and the two ways to open the language
// picker. They only call the controllers that act on them.
QtObject {
    id: root

    // The window whose controllers the actions call.
    required property MainWindowInterface window

    function open_account_entry() {
        if (window)
            window.navigation.open_account_entry()
    }

    // The pickers own their opening rules; the header only asks them.
    // Pair sides: 0 the user's own language, 1 the other party's.
    function open_language_picker(side) {
        if (window)
            window.devices_controller.open_language_picker(side)
    }

    // Route sides: 0 I speak, 1 they hear, 2 they speak, 3 I hear.
    function open_language_picker_secondary(side) {
        if (window)
            window.devices_controller.open_language_picker_secondary(side)
    }

    function sync_language_picker_selection() {
        if (window)
            window.devices_controller.sync_language_picker_selection()
    }
}
