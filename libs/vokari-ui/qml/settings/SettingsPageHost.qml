import QtQuick
import Vokari.Ui

// The hosted pages of the settings window, one slot each, in the order of the window's content
// column. Each page exists only while its number is chosen and is made afresh on every switch;
// the account and API usage numbers share one slot, so switching between them keeps the page.
Item {
    id: root

    required property MainWindowInterface window
    required property SettingsState settings_state

    // A page asks for the keyboard focus to go back to the window's close button.
    signal refocus_requested()
    // A page's voice field opens the voice list, which drops from it.
    signal voice_list_opening(Item field)

    readonly property int page: window ? window.settings.settings_page : -1
    // The shown page has a drop-down open that Escape closes before anything else.
    readonly property bool escape_held: service_slot.item ? (service_slot.item as ServiceSettingsPage).escape_held : false

    Loader {
        id: service_slot
        objectName: "service_page_slot"
        anchors.fill: parent
        active: root.page === 0
        sourceComponent: ServiceSettingsPage {
            window: root.window
            onRefocus_requested: root.refocus_requested()
            onVoice_list_opening: (field) => root.voice_list_opening(field)
        }
    }

    Loader {
        objectName: "audio_page_slot"
        anchors.fill: parent
        active: root.page === 1
        sourceComponent: AudioSettingsPage {
            window: root.window
            settings_state: root.settings_state
            onRefocus_requested: root.refocus_requested()
            onVoice_list_opening: (field) => root.voice_list_opening(field)
        }
    }

    Loader {
        objectName: "account_page_slot"
        anchors.fill: parent
        active: root.page === WindowEnums.AccountPage || root.page === WindowEnums.ApiUsagePage
        sourceComponent: AccountSettingsHost {
            window: root.window
            usage_view: root.page === WindowEnums.ApiUsagePage
        }
    }

    Loader {
        objectName: "contact_page_slot"
        anchors.fill: parent
        active: root.page === 5
        sourceComponent: ContactSettingsPage {
            window: root.window
            contact_state: root.window.contact
        }
    }

    Loader {
        objectName: "general_page_slot"
        anchors.fill: parent
        active: root.page === 2
        sourceComponent: GeneralSettingsPage {
            window: root.window
        }
    }
}
