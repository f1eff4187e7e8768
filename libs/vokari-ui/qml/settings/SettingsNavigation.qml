pragma ComponentBehavior: Bound
import QtQuick
import Vokari.Ui

// The settings window's left column: the close button, then the six page entries in two groups.
// It keeps no selection: every entry reads and writes the window's settings_page.
Rectangle {
    id: root

    required property MainWindowInterface window
    readonly property alias close_button: close_button

    readonly property int page: window ? window.settings.settings_page : -1
    // Top of each entry: 16 px padding, the 48 px header, 36 px entries, a 12 px gap after the
    // third, 2 px between cells.
    readonly property var entry_y: [66, 104, 142, 194, 232, 270]
    readonly property var entries: [
        { icon: "globe", zh: "翻译服务", en: "Translation" },
        { icon: "headphones", zh: "音频设备", en: "Audio devices" },
        { icon: "monitor", zh: "通用", en: "General" },
        { icon: "user", zh: "账号", en: "Account" },
        { icon: "receipt", zh: "API 用量", en: "API usage" },
        { icon: "contact", zh: "联系我们", en: "Contact us" }
    ]

    // The account entries open their page as the application's own opening does: page, window,
    // and a sync while signed in.
    function choose(index) {
        if (window)
            window.navigation.choose_settings_page(index)
    }

    // Gives the keyboard to the entry of the page shown.
    function focus_current_entry() {
        const entry = entry_repeater.itemAt(page)
        if (entry)
            entry.forceActiveFocus(Qt.OtherFocusReason)
        else
            close_button.forceActiveFocus(Qt.OtherFocusReason)
    }

    objectName: "settings_navigation"
    width: 200
    radius: 16
    color: Theme.background_sunken

    Item {
        objectName: "close_cell"
        x: 8
        y: 16
        width: 184
        height: 48

        Button {
            id: close_button
            objectName: "SettingsCloseButton"
            x: 4
            y: 0
            width: 36
            height: 36
            kind: "ghost"
            icon: "close"
            accessible_label: UiText.pick("关闭设置", "Close settings")
            onClicked: if (root.window) root.window.navigation.close(WindowEnums.SettingsWindow)
        }
    }

    Repeater {
        id: entry_repeater
        model: root.entries

        NavIcon {
            required property int index
            required property var modelData
            objectName: "SettingsNavItem" + index
            x: 8
            y: root.entry_y[index]
            width: 184
            icon: modelData.icon
            label: UiText.pick(modelData.zh, modelData.en)
            selected: root.page === index
            onClicked: root.choose(index)
        }
    }
}
