import QtQuick
import Vokari.Ui

// What the next session will use, one row each: microphone, speakers, service and the virtual
// audio routes, each with its status mark; then the optional service entries, each after a divider.
Rectangle {
    id: root

    required property MainWindowInterface window
    property real row_width: 0
    // The controls the node and device pickers are about to open at, handed up to the window.
    signal node_picker_opening(Item opener)
    signal device_picker_opening(Item opener)
    readonly property AccountState account: window ? window.account : null
    readonly property SessionState session: window ? window.session : null
    readonly property ShellState shell: window ? window.shell : null
    readonly property VenueScreenState venue_screen: window ? window.venue : null
    readonly property DevicesState devices: window ? window.devices : null
    readonly property HistoryState history: window ? window.history : null

    readonly property bool venue: window ? window.session.session_mode === WindowEnums.Venue : false
    readonly property color title_color: Theme.text_muted
    readonly property bool show_service_panel: window ? window.account.signed_in : false
    readonly property bool show_missing_key: window ? window.account.api_key_missing : false
    readonly property bool show_pricing: window ? window.account.managed_service_ready : false
    readonly property bool show_set_key: window ? ConsoleLogic.set_key_button_shown(window.account.signed_in, window.service_page.access_mode,
        venue, window.service_page.personal_key_ready, window.venue.venue_key_ready, window.venue.venue_service_provider,
        window.service_page.workspace_save_state) : false
    readonly property bool voice_row_usable: window ? (window.session.active_service_provider === WindowEnums.Doubao
                                                       || window.session.active_service_provider === WindowEnums.Qwen) : false
    // The console's voice list drops from this row.
    readonly property alias voice_row: voice_picker_row
    // The microphone and speaker rows together: what the tour's first step is about.
    readonly property Item device_rows: device_rows_box
    readonly property real card_height: (show_service_panel ? 263 : 211) + (show_missing_key ? 52 : 0)
                                        + (show_pricing ? 52 : 0)

    color: Theme.input_background
    border.width: 1
    border.color: Theme.border
    radius: 12
    height: card_height

    // The cells of a row: icon 18, title 112, the content, an optional action, the status mark 18.
    function row_cells(action_width) {
        const action = action_width >= 0 ? [[action_width, action_width, action_width, 0]] : []
        const cells = [[18, 18, 18, 0], [112, 112, 112, 0], [0, 0, -1, 1], ...action, [18, 18, 18, 0]]
        return ConsoleLogic.lay_out_row(row_width, 16, 16, 12, cells)
    }
    // The device picker opens at the row that asks for it.
    function picker(input, role, row) {
        if (!window)
            return
        device_picker_opening(row)
        window.devices_controller.open_device_picker(input, role)
    }
    // The service card's answers: the key dialog, the billing mode, the missing key's way to a key.
    function request_start() {
        if (window)
            window.session_controller.request_start()
    }
    function choose_service_mode(access) {
        if (window)
            window.service_keys.choose_service_mode(access)
    }
    function configure_api_key() {
        if (window)
            window.service_keys.configure_api_key()
    }
    function focus_request(role) {
        const w = window
        return w ? !w.settings.settings_visible && !w.devices.device_picker_open && w.devices.device_picker_has_role && w.devices.device_picker_role === role
                 : false
    }

    component RowTitle: Text {
        width: 112
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: root.title_color
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Divider: Rectangle {
        x: 1
        width: root.row_width
        height: 1
        color: root.border.color
    }

    Item {
        id: device_rows_box
        objectName: "device_rows"
        width: root.width
        height: 1 + speaker_row.y + speaker_row.height
    }

    Column {
        x: 1
        y: 1
        width: root.row_width

        Item {
            id: microphone_row
            objectName: "MicrophoneRow"
            width: root.row_width
            height: 52
            readonly property var cells: root.row_cells(-1)

            CardIcon { x: microphone_row.cells[0]; y: 17; icon: "mic" }
            RowTitle {
                x: microphone_row.cells[2]
                height: 52
                text: root.window ? root.window.history.microphone_role_label : ""
            }
            HostedAudioSetupRow {
                id: microphone_picker
                objectName: "microphone_picker"
                x: microphone_row.cells[4] - 8
                y: 10
                row_width: Math.min(microphone_row.cells[5] + 8, preferred_width)
                active: root.window ? root.window.devices.device_picker_open && root.window.devices.device_picker_has_role
                                      && root.window.devices.device_picker_role === WindowEnums.ConsoleMicrophoneRole : false
                label: root.window ? root.window.session.active_speak_input_name : ""
                detail: root.window && root.window.session.microphone_off ? UiText.pick("不翻译我说的话", "your speech won't be translated") : ""
                focus_requested: root.focus_request(WindowEnums.ConsoleMicrophoneRole)
                onClicked: root.picker(true, WindowEnums.ConsoleMicrophoneRole, microphone_picker)
                DeviceChipHotspot { window: root.window; role: WindowEnums.ConsoleMicrophoneRole; capture: true; onOpening: (opener) => root.device_picker_opening(opener) }
            }
            Item {
                x: microphone_row.cells[6]
                width: 18
                height: 52
                clip: true
                RowStatusMark {
                    objectName: "microphone_mark"
                    height: 52
                    visible: !(root.window && root.window.session.microphone_off)
                    ready: root.window ? root.window.session.active_speak_input_ready : false
                }
            }
        }
        Divider {}
        Item {
            id: speaker_row
            objectName: "SpeakerRow"
            width: root.row_width
            height: 52
            readonly property bool hint: root.window ? root.window.shell.windows_platform && !root.venue : false
            readonly property var cells: root.row_cells(hint && hint_loader.item ? (hint_loader.item as Item).implicitWidth : -1)

            CardIcon { x: speaker_row.cells[0]; y: 17; icon: "speaker" }
            RowTitle {
                x: speaker_row.cells[2]
                height: 52
                text: root.window ? root.window.history.speaker_role_label : ""
            }
            HostedAudioSetupRow {
                id: speaker_picker
                objectName: "speaker_picker"
                x: speaker_row.cells[4] - 8
                y: 10
                row_width: Math.min(speaker_row.cells[5] + 8, preferred_width)
                active: root.window ? root.window.devices.device_picker_open && root.window.devices.device_picker_has_role
                                      && root.window.devices.device_picker_role === WindowEnums.ConsoleSpeakerRole : false
                label: root.window ? root.window.session.active_voice_output_name : ""
                focus_requested: root.focus_request(WindowEnums.ConsoleSpeakerRole)
                onClicked: root.picker(false, WindowEnums.ConsoleSpeakerRole, speaker_picker)
                DeviceChipHotspot { window: root.window; role: WindowEnums.ConsoleSpeakerRole; capture: false; onOpening: (opener) => root.device_picker_opening(opener) }
            }
            HostedPanel {
                id: hint_loader
                active: speaker_row.hint
                component_name: "HeadphonesHint"
                sourceComponent: HeadphonesHint {}
                window: root.window
                x: speaker_row.cells.length > 8 ? speaker_row.cells[6] : 0
                height: 52
            }
            RowStatusMark {
                objectName: "speaker_mark"
                x: speaker_row.cells[speaker_row.cells.length - 2]
                height: 52
                ready: root.window ? root.window.session.active_voice_output_ready : false
            }
        }
        Divider {}
        Item {
            id: service_row
            objectName: "ServiceRow"
            width: root.row_width
            height: 51
            readonly property var cells: root.row_cells(root.show_set_key ? 80 : -1)
            readonly property real pair_width: cells[5]
            readonly property real half: Math.max(0, (pair_width - 6) / 2)

            CardIcon { x: service_row.cells[0]; y: 16.5; icon: "key" }
            RowTitle {
                x: service_row.cells[2]
                height: 51
                text: UiText.pick("翻译服务", "Service")
            }
            HostedAudioSetupRow {
                id: route_picker
                objectName: "route_picker"
                x: service_row.cells[4]
                y: 9.5
                row_width: service_row.half
                row_enabled: root.window ? root.window.service_page.access_mode === WindowEnums.Managed && !root.window.session.session_active
                                           && !root.window.venue.venue_live : false
                active: root.window ? root.window.service_page.region_picker_open : false
                label: root.window ? ConsoleLogic.route_label(root.window.service_page.access_mode, root.window.account.service_node_label,
                                                              root.window.shell.english_ui) : ""
                // A half-width row: "Personal API · direct" and a node's name go on in a second line.
                wrap_label: true
                // The node picker opens below the row.
                onClicked: {
                    if (!root.window)
                        return
                    root.node_picker_opening(route_picker)
                    root.window.devices_controller.toggle_region_picker()
                }
            }
            HostedAudioSetupRow {
                id: voice_picker_row
                objectName: "voice_picker"
                x: service_row.cells[4] + service_row.half + 6
                y: 9.5
                row_width: service_row.half
                row_enabled: root.voice_row_usable && !(root.window && root.window.session.session_busy)
                active: root.window ? root.window.devices.list_overlay_open && root.window.devices.list_overlay_kind >= WindowEnums.HostedPanel : false
                // A voice's name is a phrase ("Clone input voice in real time"): the half row
                // shows it whole on two lines rather than cutting it.
                wrap_label: true
                label: UiText.pick("音色", "Voice") + " · " + (root.window ? root.window.history.current_voice_label : "")
                onClicked: {
                    if (root.window && root.voice_row_usable)
                        root.window.devices_controller.toggle_console_voice_list(root.venue)
                }
            }
            HostedPanel {
                active: root.show_set_key
                component_name: "SetKeyButton"
                sourceComponent: SetKeyButton { onClicked: root.request_start() }
                x: service_row.cells.length > 8 ? service_row.cells[6] : 0
                width: 80
                height: 51
            }
            RowStatusMark {
                objectName: "service_mark"
                x: service_row.cells[service_row.cells.length - 2]
                height: 51
                ready: root.window ? root.window.session.service_ready : false
            }
        }
        Divider {}
        AudioRoutesRow {
            session: root.session
            shell: root.shell
            venue_screen: root.venue_screen
            devices: root.devices
            history: root.history
            wizard: root.window ? root.window.wizard_controller : null
            width: root.row_width
        }
        Loader {
            active: root.show_service_panel
            visible: active
            sourceComponent: PanelDivider { width: root.row_width }
        }
        HostedPanel {
            active: root.show_service_panel
            visible: active
            component_name: "ServicePanel"
            sourceComponent: ServicePanel {
                service_page: root.window ? root.window.service_page : null
                session: root.session
                venue_screen: root.venue_screen
                onChosen: (access) => root.choose_service_mode(access)
            }
            width: root.row_width
            height: active ? 51 : 0
        }
        Loader {
            active: root.show_missing_key
            visible: active
            sourceComponent: PanelDivider { width: root.row_width }
        }
        HostedPanel {
            active: root.show_missing_key
            visible: active
            component_name: "MissingApiKeyNotice"
            sourceComponent: MissingApiKeyNotice {
                account: root.account
                session: root.session
                venue_screen: root.venue_screen
                onConfigure_requested: root.configure_api_key()
            }
            width: root.row_width
            height: active ? 51 : 0
        }
        Loader {
            active: root.show_pricing
            visible: active
            sourceComponent: PanelDivider { width: root.row_width }
        }
        HostedPanel {
            active: root.show_pricing
            visible: active
            component_name: "PricingPanel"
            sourceComponent: PricingPanel {
                account: root.account
                session: root.session
            }
            width: root.row_width
            height: active ? 51 : 0
        }
    }
}
