import QtQuick
import Vokari.Ui

// The main page: the fixed sidebar on the left, and on the right the live session column or the
// history view, chosen by the session mode. Everything shown is bound to the window.
Item {
    id: root
    objectName: "WorkspacePage"

    required property MainWindowInterface window
    // The controls the node, device and language pickers are about to open at, for the window's
    // picker layers.
    signal node_picker_opening(Item opener)
    signal device_picker_opening(Item opener)
    signal language_picker_opening(Item opener)
    // The live column while a live mode shows it, and the controls of it that the tour, the
    // ear-monitor card and the console's voice list stand beside.
    property LiveSessionHeader live_column: null
    readonly property Item devices_card: live_column ? live_column.devices_card : null
    readonly property Item meeting_audio_row: live_column ? live_column.meeting_audio_row : null
    readonly property Item ear_monitor_button: live_column ? live_column.ear_monitor_button : null
    readonly property Item hosted_voice_chip: live_column ? live_column.hosted_voice_chip : null
    readonly property SessionState session: window ? window.session : null
    readonly property HistoryState history: window ? window.history : null
    readonly property ShellState shell: window ? window.shell : null

    readonly property int mode: window ? window.session.session_mode : 0
    readonly property bool live_mode: mode === WindowEnums.Meeting || mode === WindowEnums.Venue
    readonly property int history_rows: window ? window.history_controller.sessions.count : 0
    readonly property bool history_listed: window ? window.history_controller.recent_sessions.count > 0 : false
    // The search text of the history view (the archive's filter), read by meaning.
    readonly property bool searching: window ? window.history_controller.search_text !== "" : false
    readonly property bool history_loading: window ? window.history_controller.loading : false
    readonly property color primary: Theme.text
    readonly property color secondary: Theme.text_muted

    x: 0
    y: 0
    width: window ? window.width : 0
    height: window ? window.height : 0

    function open_archive_session(session_id) {
        if (!window)
            return
        window.session_controller.choose_mode(WindowEnums.Archive)
        window.history_controller.open_session(session_id)
    }

    // A mode chosen with the pointer takes the keys along, so Tab and Shift+Tab go on from the
    // chosen entry rather than from wherever the focus was before.
    function choose_mode(entry, chosen_mode) {
        entry.forceActiveFocus(Qt.MouseFocusReason)
        if (window)
            window.session_controller.choose_mode(chosen_mode)
    }


    Rectangle {
        id: sidebar
        objectName: "sidebar"
        x: 0
        width: 252
        height: root.height
        color: Theme.background_sunken

        Column {
            id: top_cells
            x: 10
            y: 44
            width: 232
            spacing: 2

            Item {
                objectName: "brand_row"
                width: 232
                height: Math.max(24, brand_name.implicitHeight) + 16
                ProductMark { x: 10; y: 0; width: 24; height: 24 }
                Text {
                    id: brand_name
                    objectName: "brand_name"
                    x: 44
                    width: 188
                    height: parent.height - 16
                    text: "Vokari"
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.weight: 600
                    color: root.primary
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            NavIcon {
                id: meeting_entry
                objectName: "mode_meeting"
                width: 232
                icon: "wave"
                label: UiText.pick("会议翻译", "Meeting translation")
                active: root.mode === WindowEnums.Meeting
                onClicked: root.choose_mode(meeting_entry, 0)
            }
            NavIcon {
                id: venue_entry
                objectName: "mode_venue"
                width: 232
                icon: "wave"
                label: UiText.pick("会场口译", "Venue interpretation")
                active: root.mode === WindowEnums.Venue
                onClicked: root.choose_mode(venue_entry, 2)
            }
            NavIcon {
                id: history_entry
                objectName: "mode_history"
                width: 232
                icon: "clock"
                label: UiText.pick("历史记录", "History")
                active: root.mode === WindowEnums.Archive
                onClicked: root.choose_mode(history_entry, 1)
            }
            Loader {
                active: root.history_listed
                sourceComponent: RecentSessionsHeading {}
            }
            Repeater {
                // Changed in place: a session that stays keeps its item.
                model: root.window ? root.window.history_controller.recent_sessions : null
                delegate: RecentSessionItem {
                    session: root.session
                    history: root.window ? root.window.history_controller : null
                    onOpen_requested: (session_id) => root.open_archive_session(session_id)
                }
            }
        }

        Column {
            x: 10
            width: 232
            y: root.height - 10 - height
            spacing: 2

            Rectangle {
                objectName: "sidebar_divider"
                width: 232
                height: 1
                color: Theme.border
            }
            Item {
                objectName: "status_line"
                width: 232
                height: 36
                // No sound server answered the last detection: not known to be missing, not ready.
                readonly property bool unchecked: root.window ? root.window.devices.cables_unchecked : false
                readonly property bool missing: !unchecked && (root.window ? root.window.devices.virtual_cable_missing : false)
                readonly property bool windows: root.window ? root.window.shell.windows_platform : false
                // Linux runs the Windows routes on its own sound server: the line names no system.
                readonly property bool on_linux: root.window ? root.window.shell.linux_platform : false
                Rectangle {
                    objectName: "status_dot"
                    x: 10
                    y: 14.5
                    width: 7
                    height: 7
                    radius: 4
                    color: parent.missing || parent.unchecked ? (Theme.warning) : (Theme.success)
                }
                Text {
                    id: status_text
                    objectName: "status_text"
                    x: 25
                    width: 207
                    height: 36
                    textFormat: Text.PlainText
                    text: parent.unchecked
                          ? (parent.windows && parent.on_linux ? UiText.pick("音频路由待就绪", "Audio routes not ready")
                             : parent.windows ? UiText.pick("Windows 音频路由待就绪", "Windows audio routes not ready")
                             : UiText.pick("虚拟声卡待就绪", "Virtual devices not ready"))
                          : parent.windows && parent.on_linux
                          ? (parent.missing ? UiText.pick("音频路由未配置", "Audio routes not configured")
                                            : UiText.pick("音频路由已就绪", "Audio routes ready"))
                          : parent.windows
                          ? (parent.missing ? UiText.pick("Windows 音频路由未配置", "Windows audio routes not configured")
                                            : UiText.pick("Windows 音频路由已就绪", "Windows audio routes ready"))
                          : (parent.missing ? UiText.pick("虚拟声卡未安装", "Virtual devices missing")
                                            : UiText.pick("虚拟声卡已就绪", "Virtual devices ready"))
                    font.pixelSize: 12
                    color: root.secondary
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                function open_audio_settings() {
                    if (root.window)
                        root.window.navigation.open_settings(WindowEnums.AudioDevicesPage)
                }
                Accessible.role: Accessible.Button
                Accessible.name: status_text.text
                Accessible.onPressAction: open_audio_settings()
                activeFocusOnTab: true
                Keys.onPressed: (event) => Activation.handle(event, open_audio_settings)
                Rectangle {
                    objectName: "status_line_focus_ring"
                    anchors.fill: parent
                    radius: 8
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.focus_ring
                    visible: parent.activeFocus && FocusRings.keyboard
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: parent.open_audio_settings()
                }
            }
            Item {
                objectName: "bottom_row"
                width: 232
                height: 36
                NavIcon {
                    objectName: "settings_entry"
                    x: 0
                    width: 148
                    icon: "settings"
                    label: UiText.pick("设置", "Settings")
                    onClicked: {
                        if (root.window)
                            root.window.navigation.open_settings(WindowEnums.ServicePage)
                    }
                }
                LanguageToggle {
                    x: 150
                    shell: root.shell
                    onSwitch_requested: if (root.window) root.window.account_controller.toggle_language()
                }
                AppearanceToggle {
                    x: 192
                    onAppearance_switched: (dark) => { if (root.window) root.window.settings_controller.save_appearance(dark) }
                }
            }
        }
    }

    Rectangle {
        id: content
        objectName: "content_area"
        x: 252
        width: Math.max(root.width - 252, 0)
        height: root.height
        color: Theme.window_background

        // A one-row list carrying the mode: a switch between 0 and 2 builds the column anew.
        Repeater {
            model: root.live_mode ? [root.mode] : []
            onItemAdded: (index, item) => root.live_column = item as LiveSessionHeader
            onItemRemoved: (index, item) => { if (root.live_column === item) root.live_column = null }
            delegate: LiveSessionHeader {
                window: root.window
                onNode_picker_opening: (opener) => root.node_picker_opening(opener)
                onDevice_picker_opening: (opener) => root.device_picker_opening(opener)
                onLanguage_picker_opening: (opener) => root.language_picker_opening(opener)
                width: content.width
                height: content.height
            }
        }

        Column {
            visible: root.mode === WindowEnums.Archive
            width: content.width
            Loader {
                active: root.mode === WindowEnums.Archive
                width: content.width
                sourceComponent: HistoryHeaderRow { width: content.width }
            }
            Loader {
                active: root.mode === WindowEnums.Archive
                width: content.width
                sourceComponent: HistoryDividerLine { width: content.width }
            }
        }
        Loader {
            objectName: "history_body"
            y: 53
            width: content.width
            height: Math.max(content.height - 53, 0)
            active: root.mode === WindowEnums.Archive
            // The recent rows are the unfiltered list's first ones: a search whose rows are still being
            // built keeps the page rather than flashing the empty state. A history still being read
            // after the start shows the page's frame with its list still empty: the empty state
            // would say there is nothing.
            sourceComponent: root.history_rows > 0 || root.searching || root.history_listed
                             || root.history_loading ? archive_page : empty_state
        }
        Component {
            id: empty_state
            HistoryEmptyState { session_controller: root.window.session_controller }
        }
        Component {
            id: archive_page
            ArchivePage { window: root.window }
        }
    }
}
