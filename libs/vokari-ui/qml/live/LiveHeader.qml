import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// The bar at the top of the live column: service chip, divider, the language control, a stretching
// gap, the account chip and the status pill. In the per-route language mode a row wider than the
// column puts the route languages on a second line; only a second line wider than the column
// scrolls sideways, and the bar grows by 16 px for the scroll bar.
Rectangle {
    id: root
    objectName: "LiveHeader"

    required property MainWindowInterface window
    // The language pair or the route's sides, about to open the language picker: handed up to the window.
    signal language_picker_opening(Item opener)

    readonly property bool venue: window !== null && window.session.session_mode === WindowEnums.Venue
    readonly property bool per_route: window !== null && window.devices.slot_languages_active
    readonly property bool sides_shown: !venue && per_route
    readonly property real chip_spacing: sides_shown ? 6 : 10
    readonly property real visible_width: width
    readonly property real language_width: language_child.item ? (language_child.item as Item).width : 0
    // The language control's width with its captions: the row is weighed by it, so dropping them
    // cannot bring them back.
    readonly property real language_full_width: !language_child.item ? 0
                                              : sides_shown ? language_width : (language_child.item as LanguageSwapChip).full_width
    readonly property real service_name_width: service_measure.advanceWidth
    readonly property bool running: window !== null && window.session.session_busy
    readonly property real service_chip_width: Math.ceil(service_name_width) + (running ? 20 : 42)
    readonly property real account_label_width: account_label.implicitWidth
    readonly property real account_natural_width: Math.min(account_label_width + 26, 172)
    readonly property real row_preferred_width: service_chip_width + 9 + language_full_width + account_natural_width + pill.preferred_width
                                                + 5 * chip_spacing + 28
    // A row that does not fit elides the account name first, down to a few letters: the pair's
    // captions ("I speak", "They speak") say which side is whose, so a pair that still does not
    // fit takes a second line of its own with them, and drops them only where even that line is
    // too narrow. The status is never cut.
    readonly property real account_least_width: Math.min(account_natural_width, 64)
    readonly property bool pair_on_second_line: !sides_shown
                                                && row_preferred_width - account_natural_width + account_least_width > visible_width
    readonly property bool compact_languages: pair_on_second_line && 12 + language_full_width + 12 > visible_width
    readonly property real account_room: chip_row.right_edge - 16 - pill.width - chip_spacing - chip_row.cell4 - chip_spacing
    readonly property real account_chip_width: Math.max(0, Math.min(account_natural_width, account_room))
    // Route languages that do not fit beside the chips take a second line of their own, so the
    // account chip and the status stay in sight; only a second line still too wide scrolls.
    readonly property bool two_lines: (sides_shown && row_preferred_width > visible_width)
                                      || (pair_on_second_line && !compact_languages)
    readonly property real second_line_width: 12 + language_width + 12
    readonly property real content_width: !sides_shown ? visible_width
                                        : two_lines ? Math.max(visible_width, second_line_width)
                                        : Math.max(visible_width, row_preferred_width)
    readonly property real lines_height: two_lines ? 92 : 52
    readonly property real header_height: sides_shown && content_width > visible_width ? lines_height + 16 : lines_height

    // The service chip.
    readonly property bool service_chip_enabled: window !== null && window.account.signed_in && !window.session.session_active && !window.venue.venue_live
    readonly property bool service_chip_show_chevron: service_chip_enabled
    readonly property bool service_chip_focused: service_focus.activeFocus

    // The account chip.
    readonly property bool signed_in: window !== null && window.account.signed_in
    readonly property string account_chip_accessible_label: signed_in ? UiText.pick("我的账号", "My account") : UiText.pick("登录", "Sign in")

    function service_chip_clicked() {
        if (service_chip_enabled)
            service_chip_activated()
    }
    function service_chip_activated() {
        if (window)
            window.navigation.toggle_service_picker()
    }
    function account_chip_clicked() {
        if (window)
            window.navigation.open_account_entry()
    }

    height: header_height
    color: Theme.window_background


    TextMetrics {
        id: service_measure
        font.pixelSize: 16
        font.weight: 600
        text: root.window ? root.window.history.active_service_name : ""
    }

    Flickable {
        id: scroller
        objectName: "chip_scroller"
        width: root.width
        height: root.header_height
        contentWidth: root.content_width
        contentHeight: root.lines_height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: root.content_width > root.visible_width
        clip: true
        Toolkit.ScrollBar.horizontal: Toolkit.ScrollBar {
            objectName: "chip_scroll_bar"
            height: 14
            policy: root.sides_shown && root.content_width > root.visible_width ? Toolkit.ScrollBar.AlwaysOn : Toolkit.ScrollBar.AlwaysOff
        }

        Item {
            id: chip_row
            objectName: "chip_row"
            y: 8
            width: root.content_width
            height: root.two_lines ? 76 : 36

            readonly property real cell1: 12
            readonly property real cell2: cell1 + root.service_chip_width + root.chip_spacing
            readonly property real cell3: cell2 + 9 + root.chip_spacing
            readonly property real cell4: root.two_lines ? cell2 : cell3 + root.language_width + root.chip_spacing
            // On two lines the chips keep to the visible width, whatever the second line's.
            readonly property real right_edge: root.two_lines ? root.visible_width : width
            readonly property real cell6: Math.max(right_edge - 16 - pill.width, cell4 + root.chip_spacing + root.account_chip_width + root.chip_spacing)
            readonly property real cell5: cell6 - root.chip_spacing - root.account_chip_width

            Item {
                id: service_chip
                objectName: "service_chip"
                x: chip_row.cell1
                width: root.service_chip_width
                height: 36
                Accessible.role: Accessible.Button
                Accessible.name: root.window ? root.window.history.active_service_name : ""
                Accessible.onPressAction: root.service_chip_clicked()

                Rectangle {
                    objectName: "service_chip_body"
                    width: parent.width
                    height: 36
                    radius: 8
                    color: !root.service_chip_enabled ? "transparent"
                         : service_touch.pressed ? (Theme.pressed_overlay)
                         : service_touch.containsMouse ? (Theme.hover_overlay) : "transparent"
                }
                Rectangle {
                    objectName: "service_chip_focus_ring"
                    x: -3
                    y: -3
                    width: parent.width + 6
                    height: 42
                    radius: 12
                    color: "transparent"
                    border.width: 3
                    border.color: Theme.focus_ring
                    visible: root.service_chip_focused && FocusRings.keyboard
                }
                Text {
                    objectName: "service_chip_label"
                    x: 10
                    y: (36 - height) / 2
                    width: Math.max(parent.width - 10 - (root.service_chip_show_chevron ? 28 : 0), 0)
                    text: root.window ? root.window.history.active_service_name : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.weight: 600
                    color: Theme.text
                    clip: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ChevronDownIcon {
                    objectName: "service_chip_chevron"
                    visible: root.service_chip_show_chevron
                    x: parent.width - 23
                    y: 15
                    width: 10
                    height: 6
                }
                MouseArea {
                    id: service_touch
                    anchors.fill: parent
                    enabled: root.service_chip_enabled
                    hoverEnabled: true
                    onClicked: root.service_chip_activated()
                }
                Item {
                    id: service_focus
                    objectName: "service_chip_focus"
                    width: 0
                    height: 36
                    activeFocusOnTab: root.service_chip_enabled
                    Keys.onPressed: (event) => {
                        // Space and Return are taken even while the chip cannot act.
                        event.accepted = Activation.is_activation_key(event)
                        if (event.accepted && root.service_chip_enabled)
                            root.service_chip_activated()
                    }
                }
            }
            Item {
                objectName: "row_divider"
                visible: !root.two_lines
                x: chip_row.cell2
                width: 9
                height: 36
                Rectangle {
                    x: 4
                    y: 8
                    width: 1
                    height: 20
                    color: Theme.border
                }
            }
            Loader {
                id: language_child
                x: root.two_lines ? chip_row.cell1 : chip_row.cell3
                y: root.two_lines ? 40 : 0
                height: 36
                sourceComponent: root.sides_shown ? sides_row : swap_chip
            }
            Item {
                id: account_chip
                objectName: "account_chip"
                x: chip_row.cell5
                width: root.account_chip_width
                height: 36
                Rectangle {
                    objectName: "account_chip_body"
                    y: 3
                    width: parent.width
                    height: 30
                    radius: 15
                    border.width: 1
                    border.color: root.signed_in ? "transparent" : (Theme.border)
                    color: root.signed_in ? (Theme.accent_tint) : (Theme.input_background)
                    Accessible.role: Accessible.Button
                    Accessible.name: root.account_chip_accessible_label
                    Accessible.onPressAction: root.account_chip_clicked()

                    Text {
                        id: account_label
                        objectName: "account_chip_label"
                        width: parent.width
                        height: 30
                        // The name is the account's own; only the application's stand-in for none is translated.
                        text: root.signed_in ? (root.window ? RuntimeTextBridge.translate(root.window.account.account_name, RuntimeTextBridge.revision) : "")
                                             : UiText.pick("登录", "Sign in")
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.weight: 500
                        color: root.signed_in ? (Theme.accent_text) : (Theme.text)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.account_chip_clicked()
                    }
                }
                HeaderChipFocusRing {
                    objectName: "account_chip_focus_ring"
                    chip_width: parent.width
                    visible: account_focus.activeFocus && FocusRings.keyboard
                }
                // Zero wide: a click never focuses the chip, Tab does.
                Item {
                    id: account_focus
                    objectName: "account_chip_focus"
                    width: 0
                    height: 36
                    activeFocusOnTab: true
                    Keys.onPressed: (event) => Activation.handle(event, root.account_chip_clicked)
                }
            }
            Item {
                objectName: "status_pill_slot"
                x: chip_row.cell6
                width: pill.width
                height: 36
                StatusPill {
                    id: pill
                    readonly property bool failed: root.window !== null && root.window.session.current_connection_failed
                    readonly property bool connecting: root.window !== null && root.window.session.live_connecting
                    y: 3
                    height: 30
                    radius: 15
                    width: preferred_width
                    tone: failed ? "danger" : connecting ? "connecting" : root.running ? "live" : "idle"
                    // A failure says what kind it is: only a failed connection reads as one.
                    readonly property int failure_kind: root.window !== null ? root.window.session.session_stopped_advice : WindowEnums.CauseUnknown
                    label: failed ? (failure_kind === WindowEnums.CauseDevices ? UiText.pick("设备异常", "Device error")
                                     : failure_kind === WindowEnums.CauseSessionLimit ? UiText.pick("已结束", "Ended")
                                     : failure_kind === WindowEnums.CauseConnectionLost || failure_kind === WindowEnums.CauseOwnKeyConnectionLost ? UiText.pick("连接中断", "Connection lost")
                                     : failure_kind === WindowEnums.CauseUnknown || failure_kind === WindowEnums.CauseConnection || failure_kind === WindowEnums.CauseNoConnection
                                       || failure_kind === WindowEnums.CauseUnverified
                                       ? UiText.pick("连接失败", "Connection failed")
                                     : UiText.pick("已停止", "Stopped"))
                         : !root.running ? UiText.pick("未开始", "Idle")
                         : connecting ? UiText.pick("正在连接", "Connecting")
                         : root.venue ? UiText.pick("口译中", "Interpreting") : UiText.pick("翻译中", "Translating")
                    elapsed_text: root.window ? root.window.session.active_elapsed_text : ""
                    show_elapsed: root.running && root.window.session.live_connected
                    // A status, not a button: Tab reaches it so that the state can be read out.
                    activeFocusOnTab: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: show_elapsed ? label + " " + elapsed_text : label
                    Accessible.focusable: true
                }
                HeaderChipFocusRing {
                    objectName: "status_pill_focus_ring"
                    chip_width: pill.width
                    visible: pill.activeFocus && FocusRings.keyboard
                }
            }
        }
    }

    Component {
        id: swap_chip
        LanguageSwapChip {
            window: root.window
            compact: root.compact_languages
            onLanguage_picker_opening: (opener) => root.language_picker_opening(opener)
        }
    }
    Component {
        id: sides_row
        LanguageSidesRow {
            id: sides
            sides_enabled: !root.running
            open_side: root.window && root.window.devices.language_picker_open && root.window.devices.language_picker_slot_mode
                       ? root.window.devices.language_picker_slot : -1
            languages: root.window ? root.window.devices_controller.route_slot_languages : null
            onOpen_side_picker: (side) => {
                if (!root.window)
                    return
                root.language_picker_opening(sides)
                root.window.devices_controller.open_language_picker_secondary(side)
            }
        }
    }
}
