pragma ComponentBehavior: Bound
import QtQuick
import Vokari.Ui

// The general page: interface language and theme, running the first-run guide again, and the
// about rows (the IP-geolocation attribution, the version and the settings file).
SettingsPageFrame {
    id: root

    required property MainWindowInterface window

    readonly property bool english: window ? window.shell.english_ui : false
    property bool start_button_focused: false

    // Closes the settings and opens the first-run wizard at its first step; saves nothing.
    function rerun_onboarding() {
        if (window)
            window.wizard_controller.rerun()
    }
    function pick_language(english_wanted) {
        if (window && english_wanted !== window.shell.english_ui)
            window.account_controller.toggle_language()
    }
    function pick_theme(dark) {
        if (!window || dark === Theme.dark_mode)
            return
        Theme.dark_mode = dark
        window.settings_controller.save_appearance(dark)
    }

    objectName: "GeneralSettingsPage"

    SettingsSection {
        x: 28
        width: root.block_width
        compact: true
        title: UiText.pick("外观", "Appearance")
    }

    SettingRow {
        objectName: "LanguageRow"
        x: 28
        width: root.block_width
        title: UiText.pick("界面语言", "Interface language")
        description: UiText.pick("只改变界面文字，不影响翻译语言", "Changes interface text only, not translation languages")
        control_width: language_switch.width
        control_height: 36

        ToggleSwitch {
            id: language_switch
            objectName: "LanguageSwitch"
            off_label: "简体中文"
            on_label: "English"
            checked: root.english
            onToggled: (value) => root.pick_language(value)
        }
    }

    SettingRow {
        objectName: "ThemeRow"
        x: 28
        width: root.block_width
        title: UiText.pick("主题", "Theme")
        description: UiText.pick("字幕区在深色下更适合长时间会议", "Dark mode is easier on the eyes in long meetings")
        control_width: theme_switch.width
        control_height: 36

        ToggleSwitch {
            id: theme_switch
            objectName: "ThemeSwitch"
            off_label: UiText.pick("浅色", "Light")
            on_label: UiText.pick("深色", "Dark")
            checked: Theme.dark_mode
            onToggled: (value) => root.pick_theme(value)
        }
    }

    SettingsSection {
        x: 28
        width: root.block_width
        title: UiText.pick("引导", "Onboarding")
    }

    SettingRow {
        objectName: "OnboardingRow"
        x: 28
        width: root.block_width
        title: UiText.pick("重新运行首次启动引导", "Run onboarding again")
        description: UiText.pick("重新检查权限、音频组件和会议设备", "Review permissions, audio components and meeting devices")
        control_width: start_measure.implicitWidth + 26
        control_height: 30

        Text {
            id: start_measure
            visible: false
            text: start_button.text
            font.pixelSize: 13
            font.weight: 500
        }

        Button {
            id: start_button
            objectName: "OnboardingStartButton"
            width: start_measure.implicitWidth + 26
            height: 30
            kind: "secondary"
            text: UiText.pick("开始", "Start")
            onActiveFocusChanged: root.start_button_focused = activeFocus
            onClicked: root.rerun_onboarding()
        }
    }

    SettingInfoRow {
        objectName: "AttributionRow"
        x: 28
        width: root.block_width
        title: "IP Geolocation by DB-IP"
        description: "https://db-ip.com · CC BY 4.0"
    }

    SettingsSection {
        x: 28
        width: root.block_width
        title: UiText.pick("关于", "About")
    }

    SettingInfoRow {
        objectName: "ProductRow"
        x: 28
        width: root.block_width
        title: "Vokari"
        description: root.window ? SettingsLogic.version_line(root.window.shell.english_ui, root.window.shell.app_version,
                                                              root.window.settings.settings_path_text) : ""
        show_divider: false
    }
}
