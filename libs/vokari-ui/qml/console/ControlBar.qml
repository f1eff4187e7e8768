import QtQuick
import Vokari.Ui

// The control strip at the foot of the live session view: the floating bar with the device chips,
// the ear-monitor button and the session button, and the hint row under it. It shows window
// properties and acts through the window's start/stop action and device picker.
Rectangle {
    id: root

    required property MainWindowInterface window
    readonly property DevicesState devices: window ? window.devices : null
    readonly property ShellState shell: window ? window.shell : null

    // ---- what the window says (defaults while the window is gone)
    readonly property bool venue: window ? window.session.session_mode === WindowEnums.Venue : false
    // The venue's own line, else a settings save the disk refused: the meeting's line that says
    // it is not on the venue page.
    readonly property string venue_status: !window ? ""
        : window.venue.venue_status_message !== "" ? window.venue.venue_status_message
        : RuntimeTextBridge.translate(window.setup.settings_save_notice, RuntimeTextBridge.revision)
    readonly property bool engaged: window ? window.session.session_busy : false
    readonly property bool connecting: window ? window.session.live_connecting : false
    // ---- the session button
    readonly property sessionButton session_shown: window && window.session_controller
        ? window.session_controller.session_button : ConsoleLogic.resting_session_button(UiText.english)
    readonly property string session_text: session_shown.text
    readonly property string session_icon: session_shown.icon
    readonly property string session_variant: session_shown.variant
    readonly property bool session_enabled: session_shown.enabled
    readonly property bool session_busy: session_shown.busy
    readonly property real session_opacity: session_shown.opacity
    readonly property bool session_label_visible: session_icon === ""
    readonly property string session_accessible_label: session_text
    readonly property color session_text_color: {
        if (!session_enabled && session_busy) return Theme.text_muted
        if (session_variant === "primary") return Theme.on_accent
        if (session_variant === "dark") return Theme.window_background
        return Theme.text
    }
    readonly property real session_text_width: session_measure.implicitWidth
    readonly property real session_button_width: session_text_width + 68
    property bool session_focus_visible: false

    // ---- geometry
    readonly property real bar_width: Math.max(0, Math.min(width - 64, 760))
    readonly property real bar_x: (width - bar_width) / 2
    readonly property real bar_height: engaged && !connecting ? 100 : 100.5
    // A notice longer than its line wraps under it, and the bar grows by the lines it adds.
    readonly property real hint_height: Math.max(18, mode_hint.height)
    readonly property real ear_width: ear_loader.item ? (ear_loader.item as Item).implicitWidth : 0
    // A chip grows past 210 px into the bar's spare room until its device's name shows whole
    // ("System default · Headset A"); a narrow bar still shrinks it.
    readonly property real mic_chip_width: Math.max(210, Math.ceil(Math.max(mic_detail_measure.implicitWidth, mic_title_measure.implicitWidth)) + 46 + 31)
    readonly property real speaker_chip_width: Math.max(210, Math.ceil(Math.max(speaker_detail_measure.implicitWidth, speaker_title_measure.implicitWidth)) + 46)
    readonly property var bar_layout: ConsoleLogic.lay_out_row(bar_width, 9, 9, 4, ear_loader.item
        ? [[110, mic_chip_width, mic_chip_width, 1], [110, speaker_chip_width, speaker_chip_width, 1],
           [ear_width, ear_width, ear_width, 1], [0, 0, -1, 1],
           [session_button_width, session_button_width, session_button_width, 1]]
        : [[110, mic_chip_width, mic_chip_width, 1], [110, speaker_chip_width, speaker_chip_width, 1], [0, 0, -1, 1],
           [session_button_width, session_button_width, session_button_width, 1]])
    readonly property var hint_tail: voice_loader.item ? voice_loader.item : hotkey_loader.item
    // A gap between the hint and the row after it: a long notice wraps before it, never under it.
    readonly property real hint_gap: 12
    readonly property var hint_layout: ConsoleLogic.lay_out_row(bar_width, 8, 8, hint_tail ? hint_gap : 0, hint_tail
        ? [[0, hint_measure.implicitWidth, -1, 1], [hint_tail.implicitWidth, hint_tail.implicitWidth, hint_tail.implicitWidth, 0]]
        : [[0, hint_measure.implicitWidth, -1, 1]])

    // The control the device picker is about to open at, handed up to the window that shows the picker.
    signal device_picker_opening(Item opener)
    // The ear-monitor card and the tour's last step stand beside the pill.
    readonly property Item ear_monitor_button: ear_loader.item as Item
    signal session_clicked()
    signal session_activate()

    color: Theme.window_background
    implicitHeight: bar_height + hint_height - 18
    height: implicitHeight

    onSession_activate: {
        if (session_enabled)
            session_clicked()
    }
    onSession_clicked: {
        if (window)
            window.session_controller.press_session_button()
    }

    // The device picker opens at the chip that asks for it.
    function open_picker(input, role, chip) {
        if (!window)
            return
        device_picker_opening(chip)
        window.devices_controller.open_device_picker(input, role)
    }

    // The session text's natural width in the label's font.
    Text {
        id: session_measure
        visible: false
        text: root.session_text
        font.pixelSize: 14
        font.weight: 600
        Accessible.ignored: true
    }

    // The chips' texts at their natural widths, in the chips' fonts.
    Text { id: mic_title_measure; visible: false; text: mic_chip.title; font.pixelSize: 11; textFormat: Text.PlainText; Accessible.ignored: true }
    Text { id: mic_detail_measure; visible: false; text: mic_chip.detail; font.pixelSize: 13; textFormat: Text.PlainText; Accessible.ignored: true }
    Text { id: speaker_title_measure; visible: false; text: speaker_chip.title; font.pixelSize: 11; textFormat: Text.PlainText; Accessible.ignored: true }
    Text { id: speaker_detail_measure; visible: false; text: speaker_chip.detail; font.pixelSize: 13; textFormat: Text.PlainText; Accessible.ignored: true }

    BoxShadow {
        objectName: "bar_shadow"
        x: root.bar_x - extent
        y: -extent
        width: root.bar_width + 2 * extent
        height: 60 + 2 * extent
        radius: 22
        blur: 8
        offset_y: 2
        color: Theme.shadow
    }

    Rectangle {
        id: bar
        objectName: "bar"
        x: root.bar_x
        width: root.bar_width
        height: 60
        radius: 22
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border

        Item {
            objectName: "mic_cell"
            x: root.bar_layout[0]
            y: 9
            width: root.bar_layout[1]
            height: 42

            DeviceChip {
                id: mic_chip
                objectName: "mic_chip"
                y: 1
                width: parent.width
                icon: "mic"
                enabled: !(root.venue && root.window && root.window.venue.venue_live)
                title: root.window ? root.window.history.microphone_role_label : ""
                detail: root.window ? root.window.session.active_speak_input_name : ""
                expanded: root.window ? root.window.devices.device_picker_open && root.window.devices.device_picker_has_role
                                        && root.window.devices.device_picker_role === WindowEnums.LiveMicrophoneRole : false
                live: root.engaged
                level: root.window ? root.window.session.active_mic_level : 0
                // The queue lines redraw the bar at each of their figures.
                meter_pace: root.devices ? root.devices.virtual_cable_status_text + root.devices.voice_output_status_text : ""
                muted: root.window ? root.window.session.microphone_off : false
                focus_return: root.window ? !root.window.settings.settings_visible && !root.window.devices.device_picker_open
                                            && root.window.devices.device_picker_has_role && root.window.devices.device_picker_role === WindowEnums.LiveMicrophoneRole : false
                onClicked: root.open_picker(true, WindowEnums.LiveMicrophoneRole, mic_chip)
                DeviceChipHotspot { window: root.window; role: WindowEnums.LiveMicrophoneRole; capture: true; onOpening: (opener) => root.device_picker_opening(opener) }
            }
        }

        Item {
            objectName: "speaker_cell"
            x: root.bar_layout[2]
            y: 9
            width: root.bar_layout[3]
            height: 42

            DeviceChip {
                id: speaker_chip
                objectName: "speaker_chip"
                y: 1
                width: parent.width
                icon: "speaker"
                enabled: mic_chip.enabled
                title: root.window ? root.window.history.speaker_role_label : ""
                detail: {
                    const w = root.window
                    if (!w)
                        return ""
                    const name = w.session.active_voice_output_name
                    const muted = w.shell.windows_platform && !root.venue && w.devices.speaker_volume === 0
                    return muted ? name + (w.shell.english_ui ? " · Muted" : " · 静音") : name
                }
                expanded: root.window ? root.window.devices.device_picker_open && root.window.devices.device_picker_has_role
                                        && root.window.devices.device_picker_role === WindowEnums.LiveSpeakerRole : false
                focus_return: root.window ? !root.window.settings.settings_visible && !root.window.devices.device_picker_open
                                            && root.window.devices.device_picker_has_role && root.window.devices.device_picker_role === WindowEnums.LiveSpeakerRole : false
                onClicked: root.open_picker(false, WindowEnums.LiveSpeakerRole, speaker_chip)
                DeviceChipHotspot { window: root.window; role: WindowEnums.LiveSpeakerRole; capture: false; onOpening: (opener) => root.device_picker_opening(opener) }
            }
        }

        Loader {
            id: ear_loader
            objectName: "ear_monitor_slot"
            active: !root.venue
            x: root.bar_layout.length > 8 ? root.bar_layout[4] : 0
            y: 9
            sourceComponent: EarMonitorButton {
                objectName: "ear_monitor_button"
                devices: root.devices
                onClicked: if (root.window) root.window.devices_controller.toggle_ear_monitor_panel()
            }
        }

        Item {
            objectName: "session_cell"
            x: root.bar_layout[root.bar_layout.length - 2]
            y: 9
            width: root.session_button_width
            height: 42

            Item {
                objectName: "session_button_fade"
                width: root.session_button_width
                height: 42
                opacity: root.session_opacity

                BoxShadow {
                    objectName: "session_button_shadow"
                    x: -extent
                    y: -extent
                    width: root.session_button_width + 2 * extent
                    height: 42 + 2 * extent
                    radius: 21
                    blur: 8
                    offset_y: 2
                    color: root.session_variant === "primary" && !(root.session_busy && !root.session_enabled)
                           ? (Theme.shadow) : "transparent"
                }

                Rectangle {
                    id: session_button
                    objectName: "session_button"
                    width: root.session_button_width
                    height: 42
                    radius: 21
                    color: {
                        const hover = session_touch.containsMouse && root.session_enabled
                        const pressed = session_touch.pressed && root.session_enabled
                        if (!root.session_enabled && root.session_busy) return Theme.hover_overlay
                        if (root.session_variant === "primary")
                            return pressed ? (Theme.accent_pressed) : hover ? (Theme.accent_hover)
                                                                                    : (Theme.accent)
                        if (root.session_variant === "dark")
                            return hover ? (Theme.text_secondary) : (Theme.text)
                        return hover ? (Theme.surface_alt) : (Theme.input_background)
                    }
                    border.width: root.session_variant === "secondary" ? 1 : 0
                    border.color: Theme.border
                    Accessible.role: Accessible.Button
                    Accessible.name: root.session_accessible_label
                    Accessible.onPressAction: root.session_activate()

                    Rectangle {
                        objectName: "session_focus_ring"
                        x: -3
                        y: -3
                        width: root.session_button_width + 6
                        height: 48
                        radius: 12
                        color: "transparent"
                        border.width: 3
                        border.color: Theme.focus_ring
                        visible: root.session_focus_visible && FocusRings.keyboard
                    }

                    Text {
                        objectName: "session_label"
                        y: (42 - height) / 2
                        width: root.session_button_width
                        text: root.session_text
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.weight: 600
                        color: root.session_text_color
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        visible: root.session_label_visible
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }

                    Loader {
                        active: root.session_icon !== ""
                        sourceComponent: SessionIconRow {
                            objectName: "session_icon_row"
                            width: root.session_button_width
                            text: root.session_text
                            text_color: root.session_text_color
                            icon: root.session_icon
                        }
                    }

                    MouseArea {
                        id: session_touch
                        objectName: "session_touch"
                        anchors.fill: parent
                        enabled: root.session_enabled
                        hoverEnabled: true
                        onClicked: root.session_clicked()
                    }

                    // Tab reaches it only while the button is enabled; a button that turns
                    // disabled under the keyboard focus still swallows Space and Return.
                    Item {
                        objectName: "session_focus"
                        width: 0
                        height: 42
                        activeFocusOnTab: root.session_enabled || activeFocus
                        onActiveFocusChanged: root.session_focus_visible = activeFocus
                        Keys.onPressed: event => {
                            if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                event.accepted = true
                                if (root.session_enabled)
                                    root.session_clicked()
                            } else {
                                event.accepted = false
                            }
                        }
                    }
                }
            }
        }
    }

    Item {
        objectName: "hint_row"
        x: root.bar_x
        y: 68
        width: root.bar_width
        height: root.hint_height

        // Lines of 18 px, as the row's single line; a text past the last one is cut there. A hint
        // that fits keeps its own width: the queue lines after it change width ten times a second,
        // and the hint would be laid out again each time for the same line.
        // The hint's width on one line, measured apart: the wrapping hint's own implicit width
        // changes as its width does, and the row's layout takes its width from this one.
        Text {
            id: hint_measure
            visible: false
            text: mode_hint.text
            font.pixelSize: 12
            textFormat: Text.PlainText
        }
        Text {
            id: mode_hint
            objectName: "mode_hint"
            x: root.hint_layout[0]
            width: Math.min(root.hint_layout[1], hint_measure.implicitWidth)
            height: Math.max(18, implicitHeight)
            font.pixelSize: 12
            lineHeight: 18
            lineHeightMode: Text.FixedHeight
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: {
                const w = root.window
                if (!w)
                    return ""
                // The error as the caption area's notice says it: a key in it is hidden there and here.
                // While the console's notice above says it, the line points to the notice instead
                // of saying it a second time; while the translation-stopped dialog says it, the
                // line only says that translation stopped.
                const said_elsewhere = w.session.current_connection_failed && w.session.live_error_text !== ""
                const error = said_elsewhere && w.session.session_stopped_visible ? UiText.pick("翻译已停止", "Translation stopped")
                              : said_elsewhere ? UiText.pick("翻译已停止，原因见上方提示", "Translation stopped; see the notice above for why")
                              : LiveText.redact(w.session.live_error_text, w.service_page.api_key_input, w.service_page.api_key_extra_input)
                return ConsoleLogic.mode_hint_text(root.venue, w.venue.venue_error_text, error,
                                                   root.venue_status, w.session.session_error_text,
                                                   error, w.session.active_speak_input_ready, w.devices.listen_source_ready,
                                                   UiText.english, w.devices.listen_capture_notice)
            }
            color: {
                const w = root.window
                const alert = w ? ConsoleLogic.mode_hint_alert(root.venue, w.venue.venue_error_text, root.venue_status,
                                                                 w.session.session_error_text) : false
                // Where the other side's audio goes beyond the meeting is a caution, not a fault.
                const capture = w && !root.venue && w.devices.listen_capture_notice !== WindowEnums.NoCaptureNotice
                return alert ? (Theme.danger) : capture ? Theme.warning_text : (Theme.text_muted)
            }
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Loader {
            id: voice_loader
            objectName: "voice_output_slot"
            active: root.engaged && !root.connecting
            x: root.hint_layout.length > 2 ? root.hint_layout[2] : 0
            width: root.hint_layout.length > 3 ? root.hint_layout[3] : 0
            sourceComponent: VoiceOutputRow {
                objectName: "voice_output_row"
                devices: root.devices
                venue: root.venue
            }
        }

        Loader {
            id: hotkey_loader
            objectName: "hotkey_slot"
            active: !root.engaged || root.connecting
            x: root.hint_layout.length > 2 ? root.hint_layout[2] : 0
            sourceComponent: HotkeyHint {
                objectName: "hotkey_hint"
                shell: root.shell
            }
        }
    }
}
