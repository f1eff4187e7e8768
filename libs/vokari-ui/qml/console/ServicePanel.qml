import QtQuick
import Vokari.Ui

// The billing row of the service card: the managed service or the user's own keys. The button of
// the mode in force is the primary one; a choice only asks, the mode follows `access_mode`.
Item {
    id: root

    // The service's billing mode, and the session and venue whose runs lock the choice; null
    // before a host hands them in.
    required property ServicePageState service_page
    required property SessionState session
    required property VenueScreenState venue_screen

    readonly property bool managed_service: service_page ? service_page.access_mode === WindowEnums.Managed : true
    // Both buttons rest while a translation or a venue interpretation runs.
    readonly property bool controls_enabled: session && venue_screen ? !session.session_active && !venue_screen.venue_live : true

    // The host answers with the window's service mode action.
    signal chosen(int access)

    implicitWidth: 498
    implicitHeight: 51
    height: 51

    CardIcon { x: 16; y: 16.5; icon: "key" }
    Text {
        objectName: "billing_title"
        x: 46
        width: 112
        height: 51
        text: UiText.pick("计费方式", "Billing")
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Button {
        objectName: "managed_button"
        x: 170
        y: 10.5
        width: 144
        height: 30
        kind: root.managed_service ? "primary" : "ghost"
        text: UiText.pick("Vokari 服务", "Vokari service")
        enabled: root.controls_enabled
        onClicked: root.chosen(WindowEnums.Managed)
    }
    Button {
        objectName: "own_keys_button"
        x: 326
        y: 10.5
        width: 144
        height: 30
        kind: root.managed_service ? "ghost" : "primary"
        text: UiText.pick("个人 API", "Your own API")
        enabled: root.controls_enabled
        onClicked: root.chosen(WindowEnums.PersonalKey)
    }
}
