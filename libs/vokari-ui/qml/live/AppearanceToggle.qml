import QtQuick
import Vokari.Ui

// Switches the colour scheme: a sun while dark, a moon while light.
SidebarToggleButton {
    id: root
    objectName: "AppearanceToggle"
    // The host has the new scheme saved.
    signal appearance_switched(bool dark)

    icon: Theme.dark_mode ? "sun" : "moon"
    accessible_label: UiText.pick("外观", "Appearance")
    onActivated: {
        Theme.dark_mode = !Theme.dark_mode
        appearance_switched(Theme.dark_mode)
    }
}
