import QtQuick
import Vokari.Ui

// The API key row of the service page: the title, whether the chosen service has a personal key
// stored, and the button that opens the window's key dialog. It keeps its height while hidden
// (signed out), so the rows under it do not move when the user signs in.
Item {
    id: root

    // The sign-in state with the chosen service, the service page's with the keys, and the
    // session whose status the key dialog takes.
    required property AccountState account
    required property ServicePageState service_page
    required property SessionState session
    // The actions that open the key dialog.
    required property ServiceKeysController keys

    readonly property bool english: UiText.english
    readonly property bool signed_in: account ? account.signed_in : false
    readonly property int service: service_page ? service_page.service_provider : -1
    readonly property bool key_configured: service_page ? service_page.service_key_configured : false
    readonly property string title: UiText.pick("API 密钥", "API key")
    readonly property string status_line: ServicePageLogic.key_status_line(service_page ? service_page.key_status : WindowEnums.KeyMissing,
                                                                          key_configured, english)
    readonly property string button_label: ServicePageLogic.key_button_label(key_configured, english)
    readonly property real button_width: label_measure.implicitWidth + 26
    readonly property real text_width: width - (button_width > 0 ? button_width + 16 : 0)

    // Gives the key button the keyboard focus (Shift+Tab from the voice field).
    function focus_key_button() {
        key_button.forceActiveFocus(Qt.TabFocusReason)
    }

    // The dialog offers the recharge page and the user's own keys, with the stored workspace.
    function open_api_key_dialog() {
        if (keys)
            keys.open_key_dialog()
    }

    objectName: "ServiceKeyRow"
    height: status_line === "" ? 55 : Math.max(status_text.preferred_height + 23, 30) + 25
    implicitHeight: height

    Text {
        id: label_measure
        visible: false
        text: root.button_label
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 500
    }

    // The column leaves no room for a hidden block: the row stays, its content hides.
    Item {
        objectName: "key_row_content"
        width: root.width
        height: root.height
        visible: root.signed_in

        ParagraphText {
            objectName: "key_row_title"
            x: 0
            y: 12
            width: root.text_width
            height: 21
            text: root.title
            font_size: 14
            color: Theme.text
            overflow: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: root.title
        }

        ParagraphText {
            id: status_text
            objectName: "key_status_line"
            visible: root.status_line !== ""
            x: 0
            y: 35
            width: root.text_width
            height: preferred_height
            text: root.status_line
            font_size: 12
            color: Theme.text_muted
            wrap: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: root.status_line
        }

        Rectangle {
            objectName: "divider"
            x: 0
            y: root.height - 1
            width: root.width
            height: 1
            color: Theme.border
        }

        Button {
            id: key_button
            objectName: "ServiceKeyButton"
            x: root.width - root.button_width
            y: (root.height - 1 - 30) / 2
            width: root.button_width
            height: 30
            kind: "secondary"
            enabled: root.signed_in
            text: root.button_label
            onClicked: root.open_api_key_dialog()
        }
    }
}
