import QtQuick
import Vokari.Ui

// Switches the interface language: shows the language a click switches to.
SidebarToggleButton {
    id: root
    objectName: "LanguageToggle"
    // The interface language it switches; null before a host hands it in.
    required property ShellState shell
    // The host has the other language switched to.
    signal switch_requested()

    text: shell && shell.english_ui ? "中" : "EN"
    onActivated: switch_requested()
}
