import QtQuick
import Vokari.Ui

// Switches the interface language: shows the language a click switches to.
SidebarToggleButton {
    id: root
    objectName: "LanguageToggle"
    // The interface language it switches; null before a host hands it in.
    required property GeneralState general
    // The host tells the application the new language.
    signal language_switched(bool english)

    text: general && general.english_ui ? "中" : "EN"
    onActivated: {
        if (!general)
            return
        general.english_ui = !general.english_ui
        language_switched(general.english_ui)
    }
}
