import QtQuick
import Vokari.Ui

// The caption area: the waiting panel while a session is busy without captions, the live console
// while nothing runs, and the caption stream as soon as there is a caption to show.
Rectangle {
    id: root
    objectName: "LiveSessionBody"

    required property MainWindowInterface window
    // The controls the node and device pickers are about to open at, handed up to the window.
    signal node_picker_opening(Item opener)
    signal device_picker_opening(Item opener)
    // The console's controls the tour and the console's voice list stand beside, while the console
    // is shown.
    readonly property Item devices_card: console_slot.item ? (console_slot.item as LiveConsole).devices_card : null
    readonly property Item meeting_audio_row: console_slot.item ? (console_slot.item as LiveConsole).meeting_audio_row : null
    readonly property Item hosted_voice_chip: console_slot.item ? (console_slot.item as LiveConsole).hosted_voice_chip : null
    readonly property SessionState session: window ? window.session : null
    readonly property HistoryState history: window ? window.history : null
    readonly property ShellState shell: window ? window.shell : null

    readonly property bool captions: session !== null && session.live_captions_present
    readonly property bool busy: session !== null && session.session_busy

    color: Theme.window_background

    Loader {
        objectName: "status_panel_slot"
        anchors.fill: parent
        active: !root.captions && root.busy
        sourceComponent: CaptionStatusPanel {
            session: root.session
            history: root.history
            shell: root.shell
        }
    }
    Loader {
        id: console_slot
        objectName: "console_slot"
        anchors.fill: parent
        active: !root.captions && !root.busy
        sourceComponent: LiveConsole {
            window: root.window
            onNode_picker_opening: (opener) => root.node_picker_opening(opener)
            onDevice_picker_opening: (opener) => root.device_picker_opening(opener)
        }
        onLoaded: tracker.start(item)
    }
    LiveConsoleTracker {
        id: tracker
        setup: root.window ? root.window.setup : null
    }
    Loader {
        objectName: "stream_host_slot"
        anchors.fill: parent
        active: root.captions
        sourceComponent: CaptionStreamHost { window: root.window }
    }
}
