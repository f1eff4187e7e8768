pragma ComponentBehavior: Bound
import QtQuick
import Vokari.Ui

// The settings overlay: a dimmed backdrop that closes it on a click, and a centred panel with the
// navigation column and the content area (the page title, the header's refresh button and one
// hosted page). Everything follows the window's settings_page; nothing survives a close. Two
// zero-width sentinels keep Tab inside the panel, by way of two anchors. Its modal popup stands
// above the ear-monitor panel's layer and below the setup wizard's; Escape there runs the
// window's order (a settings row, a picker over it, then the window itself), unless the page
// holds a drop-down open, which Escape closes first.
ModalPopup {
    id: root

    required property MainWindowInterface window
    required property SettingsState settings_state
    // A page's voice field opens the voice list, which drops from it.
    signal voice_list_opening(Item field)
    // Where the window reads the field the voice list drops from, or none.
    property VoiceFieldRelay voice_field_relay: null

    objectName: "SettingsWindow"
    stacking: 6
    escape_held: page_host.escape_held
    // It draws its own backdrop, which closes it on a click.
    scrim_shown: false
    initial_focus: first_anchor
    fixed_control: navigation.close_button

    readonly property int page: window ? window.settings.settings_page : -1
    readonly property real window_width: window ? width : 0
    readonly property real window_height: window ? height : 0
    readonly property real panel_width: SettingsLogic.panel_width(window_width)
    readonly property real panel_height: SettingsLogic.panel_height(window_height)
    readonly property real inner_height: panel_height - 2
    readonly property real content_width: panel_width - 2 - 200
    readonly property real header_height: page === 1 ? 62 : 56
    // The cell of the content column that the hosted page fills.
    readonly property real slot_height: Math.max(inner_height - header_height, 0)
    readonly property var page_titles: [UiText.pick("翻译服务", "Translation"), UiText.pick("音频设备", "Audio devices"),
                                        UiText.pick("通用", "General"), UiText.pick("账号", "Account"),
                                        UiText.pick("API 用量", "API usage"), UiText.pick("联系我们", "Contact us")]
    readonly property string page_title: page >= 0 && page < page_titles.length ? page_titles[page] : ""

    // Brings the keyboard focus back into the window, on its close button.
    function refocus() {
        navigation.close_button.forceActiveFocus(Qt.OtherFocusReason)
    }

    // A page left with the keyboard on one of its controls, or on the header's refresh button
    // that goes with it, leaves the keys on its empty slot, which no Tab order knows: they go to
    // the chosen page's entry instead. Looked at once the switch is done.
    onPageChanged: {
        const settle = Qt.callLater
        settle(root.settle_focus)
    }
    function settle_focus() {
        const focused = navigation.Window.activeFocusItem
        const popup_item = root.dialog_popup.contentItem
        let inside = false
        for (let up = focused; up && !inside; up = up.parent)
            inside = up === popup_item
        if (!inside)
            return
        const slot = focused as Loader
        if ((slot && !slot.item) || !focused.visible)
            navigation.focus_current_entry()
    }

    Rectangle {
        objectName: "SettingsBackdrop"
        anchors.fill: parent
        color: Theme.scrim
    }

    FocusSentinel {
        objectName: "focus_sentinel_start"
        height: root.height
        activeFocusOnTab: true
        onActiveFocusChanged: if (activeFocus) last_anchor.forceActiveFocus(Qt.TabFocusReason)
    }

    FocusSentinel {
        id: first_anchor
        objectName: "first_anchor"
        height: root.height
    }

    MouseArea {
        objectName: "backdrop_click_area"
        anchors.fill: parent
        onClicked: if (root.window) root.window.navigation.close(WindowEnums.SettingsWindow)
    }

    BoxShadow {
        objectName: "panel_shadow"
        x: panel.x - extent
        y: panel.y - extent
        width: panel.width + 2 * extent
        height: panel.height + 2 * extent
        color: Theme.shadow
        radius: Theme.radius_large
        blur: 8
        offset_y: 2
    }

    Rectangle {
        id: panel
        objectName: "settings_panel"
        x: (root.window_width - root.panel_width) / 2
        y: (root.window_height - root.panel_height) / 2
        width: root.panel_width
        height: root.panel_height
        radius: 16
        color: Theme.input_background
        clip: PlatformInfo.windows_platform

        // Clicks inside the panel never reach the backdrop.
        MouseArea {
            objectName: "click_blocker"
            anchors.fill: parent
        }

        // Squares the column's two right corners from beneath it: drawn over the column it would
        // hide the right end of its entries (their focus ring, hover and selection).
        Rectangle {
            objectName: "navigation_corner_strip"
            x: 185
            y: 1
            width: 16
            height: root.inner_height
            color: Theme.background_sunken
        }

        SettingsNavigation {
            id: navigation
            x: 1
            y: 1
            height: root.inner_height
            window: root.window
        }

        Rectangle {
            objectName: "SettingsContentArea"
            x: 201
            y: 1
            width: root.content_width
            height: root.inner_height
            radius: 16
            color: Theme.input_background

            SettingsHeaderRow {
                objectName: "settings_header"
                x: 28
                y: 20
                width: root.content_width - 56
                height: root.page === 1 ? 30 : 24
                window: root.window
                title: root.page_title
            }

            SettingsPageHost {
                id: page_host
                x: 0
                y: root.header_height
                width: root.content_width
                height: root.slot_height
                window: root.window
                settings_state: root.settings_state
                onRefocus_requested: root.refocus()
                onVoice_list_opening: (field) => {
                    if (root.voice_field_relay)
                        root.voice_field_relay.field = field
                    root.voice_list_opening(field)
                }
            }
        }

        // Square the two rounded corners where the content area meets the column.
        Rectangle {
            x: 201
            y: 1
            width: 16
            height: root.inner_height
            color: Theme.input_background
        }

        Rectangle {
            objectName: "panel_border"
            anchors.fill: parent
            radius: 16
            color: "transparent"
            border.width: 1
            border.color: Theme.border
        }
    }

    FocusSentinel {
        id: last_anchor
        objectName: "last_anchor"
        height: root.height
    }

    FocusSentinel {
        objectName: "focus_sentinel_end"
        height: root.height
        activeFocusOnTab: true
        onActiveFocusChanged: if (activeFocus) first_anchor.forceActiveFocus(Qt.TabFocusReason)
    }
}
