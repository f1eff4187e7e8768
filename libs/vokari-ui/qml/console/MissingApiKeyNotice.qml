import QtQuick
import Vokari.Ui

// The service card's warning that the service of the next translation has no key of the user's
// own, with the way to configure one. The host creates it only while the key is missing.
Item {
    id: root

    // The browser sign-in, the session and the venue whose runs rest the button; null before a
    // host hands them in.
    required property AccountState account
    required property SessionState session
    required property VenueScreenState venue_screen

    // The button rests while a browser sign-in is pending or a translation or venue interpretation runs.
    readonly property bool controls_enabled: account && session && venue_screen
                                             ? !account.google_sign_in_pending && !session.session_active && !venue_screen.venue_live : true

    // The host answers with the window's key configuration action.
    signal configure_requested()

    readonly property color secondary: Theme.text_muted
    // The button is its text plus 14 px on each side, in either language.
    readonly property real button_width: measure.advanceWidth + 28
    readonly property var cells: ConsoleLogic.lay_out_row(width, 16, 16, 12,
        [[18, 18, 18, 0], [112, 112, 112, 0], [0, message.implicitWidth, -1, 1], [button_width, button_width, button_width, 0]])

    implicitWidth: 16 + 18 + 12 + 112 + 12 + 12 + button_width + 16
    implicitHeight: 51
    height: 51

    TextMetrics {
        id: measure
        text: configure_button.text
        font.pixelSize: 13
        font.weight: 500
    }

    CardIcon { x: root.cells[0]; y: 16.5; icon: "key" }
    Text {
        objectName: "notice_title"
        x: root.cells[2]
        width: 112
        height: 51
        text: UiText.pick("个人 API", "Your own API")
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: root.secondary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: message
        objectName: "notice_message"
        x: root.cells[4]
        width: root.cells[5]
        height: 51
        text: UiText.pick("尚未配置所选模型的 API Key", "No API key for the selected model")
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: root.secondary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Button {
        id: configure_button
        objectName: "configure_button"
        x: root.cells[6]
        y: 10.5
        width: root.button_width
        height: 30
        kind: "primary"
        text: UiText.pick("配置 API Key", "Configure API key")
        enabled: root.controls_enabled
        onClicked: root.configure_requested()
    }
}
