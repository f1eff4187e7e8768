import QtQuick
import Vokari.Ui

// What to choose in the meeting app's audio settings: its microphone, its speaker and, on Windows
// in personal translation unless the Hi-Fi route is complete, the incoming-audio row.
Rectangle {
    id: root

    required property MainWindowInterface window
    // The control the device picker is about to open at, handed up to the window that shows the picker.
    signal device_picker_opening(Item opener)
    property real row_width: 0

    readonly property bool venue: window ? window.session.session_mode === WindowEnums.Venue : false
    readonly property bool windows: window ? window.shell.windows_platform : false
    readonly property bool english_ui: window ? window.shell.english_ui : false
    readonly property bool show_incoming: window ? window.session.headphones_route_active : false
    readonly property color primary: Theme.text
    readonly property color secondary: Theme.text_muted
    readonly property color line: Theme.border

    height: show_incoming ? 158 : 106
    radius: 12
    color: Theme.input_background
    border.width: 1
    border.color: line

    component RowTitle: Text {
        width: 112
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: root.secondary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Column {
        x: 1
        y: 1
        width: root.row_width

        Item {
            id: mic_row
            objectName: "MeetingMicRow"
            width: root.row_width
            height: 52
            readonly property real copy_width: mic_copy.item ? (mic_copy.item as Item).implicitWidth : 0
            readonly property var cells: ConsoleLogic.lay_out_row(width, 16, 16, 12, mic_copy.active
                ? [[18, 18, 18, 0], [112, 112, 112, 0], [0, device_measure.implicitWidth, -1, 1], [copy_width, copy_width, copy_width, 0]]
                : [[18, 18, 18, 0], [112, 112, 112, 0], [0, device_measure.implicitWidth, -1, 1]])

            // The device's name on one line, measured apart from the shown one, whose width the
            // layout sets.
            DeviceNameText {
                id: device_measure
                visible: false
                text: device_name.text
                font.pixelSize: 13
            }

            CardIcon { x: mic_row.cells[0]; y: 17; icon: "mic" }
            RowTitle {
                objectName: "meeting_mic_title"
                x: mic_row.cells[2]
                height: 52
                text: ConsoleLogic.meeting_mic_title(root.venue, root.windows, root.english_ui, UiText.english)
            }
            DeviceNameText {
                id: device_name
                objectName: "meeting_device_name"
                x: mic_row.cells[4]
                width: mic_row.cells[5]
                height: 52
                text: root.window ? root.window.session.active_speak_input_label : ""
                font.pixelSize: 13
                color: root.primary
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            HostedPanel {
                id: mic_copy
                active: !root.windows
                component_name: "DeviceCopyButton"
                sourceComponent: DeviceCopyRow {}
                window: root.window
                x: mic_row.cells.length > 6 ? mic_row.cells[6] : 0
                height: 52
            }
        }
        Rectangle {
            x: 0
            width: root.row_width
            height: 1
            color: root.line
        }
        Item {
            id: speaker_row
            objectName: "MeetingSpeakerRow"
            width: root.row_width
            height: 51
            readonly property bool hifi: root.windows && !root.venue
            readonly property bool listen: !root.windows || root.venue
            readonly property real copy_width: speaker_copy.item ? (speaker_copy.item as Item).implicitWidth : 0
            readonly property var cells: {
                const c = [[18, 18, 18, 0], [112, 112, 112, 0]]
                if (hifi)
                    c.push([0, 0, -1, 1])
                if (listen)
                    c.push([0, listen_loader.item ? listen_measure.implicitWidth : 0, -1, 1])
                if (speaker_copy.active)
                    c.push([copy_width, copy_width, copy_width, 0])
                return ConsoleLogic.lay_out_row(width, 16, 16, 12, c)
            }

            // The source's name on one line, measured apart: the shown label's own implicit width
            // follows the width this row's layout gives it.
            DeviceNameText {
                id: listen_measure
                visible: false
                text: root.window ? root.window.session.active_listen_source_label : ""
                font.pixelSize: 13
            }
            CardIcon { x: speaker_row.cells[0]; y: 16.5; icon: "speaker" }
            RowTitle {
                objectName: "meeting_speaker_title"
                x: speaker_row.cells[2]
                height: 51
                text: ConsoleLogic.meeting_speaker_title(root.venue, root.windows, root.english_ui, UiText.english)
            }
            HostedPanel {
                active: speaker_row.hifi
                component_name: "HifiCableRow"
                sourceComponent: MeetingSpeakerRow { onDevice_picker_opening: (opener) => root.device_picker_opening(opener) }
                window: root.window
                x: speaker_row.cells.length > 4 ? speaker_row.cells[4] : 0
                width: speaker_row.cells.length > 5 ? speaker_row.cells[5] : 0
                height: 51
            }
            Loader {
                id: listen_loader
                objectName: "ListenSourceLabel"
                active: speaker_row.listen
                x: speaker_row.cells.length > 4 ? speaker_row.cells[4] : 0
                width: speaker_row.cells.length > 5 ? speaker_row.cells[5] : 0
                height: 51
                sourceComponent: ListenSourceLabel {
                    objectName: "listen_source_label"
                    session: root.window ? root.window.session : null
                }
            }
            HostedPanel {
                id: speaker_copy
                active: !root.windows
                component_name: "DeviceCopyButton"
                sourceComponent: DeviceCopyRow {}
                item_properties: ({ listen: true })
                window: root.window
                x: speaker_row.cells.length > 6 ? speaker_row.cells[speaker_row.cells.length - 2] : 0
                height: 51
            }
        }
        Loader {
            active: root.show_incoming
            visible: active
            sourceComponent: PanelDivider { objectName: "incoming_divider"; x: 0; width: root.row_width }
        }
        HostedPanel {
            active: root.show_incoming
            visible: active
            component_name: "IncomingAudioRow"
            sourceComponent: IncomingAudioRow { onDevice_picker_opening: (opener) => root.device_picker_opening(opener) }
            window: root.window
            page_width: root.row_width + 66
            width: root.row_width
            height: active ? 51 : 0
        }
    }
}
