import QtQuick
import Vokari.Ui

// Switches the colour scheme: a sun while dark, a moon while light.
SidebarToggleButton {
    id: root
    objectName: "AppearanceToggle"
    property var window: null
    icon: Theme.dark_mode ? "sun" : "moon"
    accessible_label: UiText.pick("外观", "Appearance")
    onActivated: {
        Theme.dark_mode = !Theme.dark_mode
        if (window)
            window.save_appearance(Theme.dark_mode)
    }
}
