import QtQuick
import Vokari.Ui

// Switches the interface language: shows the language a click switches to.
SidebarToggleButton {
    id: root
    objectName: "LanguageToggle"
    property var window: null
    text: window && window.general.english_ui ? "中" : "EN"
    onActivated: {
        if (!window)
            return
        window.general.english_ui = !window.general.english_ui
        window.set_ui_language(window.general.english_ui)
    }
}
