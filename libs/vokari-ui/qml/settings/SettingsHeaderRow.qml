import QtQuick
import Vokari.Ui

// The header of the settings content: the page title, and at its right end the refresh button
// of the account pages or of the audio page.
Item {
    id: root

    required property MainWindowInterface window
    property string title: ""

    readonly property int page: window ? window.settings.settings_page : -1
    readonly property bool english: window ? window.shell.english_ui : false
    readonly property bool account_button_shown: page === 3 || page === 4
    readonly property bool device_button_shown: page === 1
    readonly property real button_width: account_button_shown ? (english ? 148 : 100)
                                         : device_button_shown ? (english ? 144 : 100) : 0
    readonly property bool account_busy: window !== null && (window.account.google_sign_in_pending || window.account_page.account_syncing)

    ParagraphText {
        objectName: "settings_title"
        x: 0
        y: 0
        width: root.width - (root.button_width > 0 ? root.button_width + 12 : 0)
        height: root.height
        text: root.title
        font_size: 20
        font_weight: 600
        color: Theme.text
        vertical_alignment: Text.AlignVCenter
        overflow: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: root.title
    }

    Loader {
        objectName: "account_refresh_slot"
        active: root.account_button_shown
        x: root.width - root.button_width
        y: 0
        sourceComponent: Button {
            objectName: "AccountRefreshButton"
            width: root.button_width
            height: 30
            kind: "ghost"
            icon: "refresh"
            text: root.account_busy ? UiText.pick("刷新中…", "Refreshing…") : UiText.pick("刷新", "Refresh")
            enabled: root.window !== null && root.window.account.signed_in && !root.account_busy
                     && !root.window.account.google_bind_pending && !root.window.account.phone_login_busy
            onClicked: root.window.account_controller.sync_account()
        }
    }

    Loader {
        objectName: "device_refresh_slot"
        active: root.device_button_shown
        x: root.width - root.button_width
        y: 0
        sourceComponent: Button {
            objectName: "DeviceRefreshButton"
            width: root.button_width
            height: 30
            kind: "ghost"
            icon: "refresh"
            text: UiText.pick("刷新设备", "Refresh devices")
            onClicked: if (root.window) root.window.devices_controller.refresh_devices()
        }
    }
}
