import QtQuick
import Vokari.Ui

// Where the translated voice goes while a session runs: the playback status of both directions,
// or in venue interpretation that the translation is played directly. Display only.
Item {
    id: root

    // The devices whose playback status the row shows, and whether the session is venue
    // interpretation; null and false before a host hands them in.
    required property DevicesState devices
    required property bool venue

    readonly property color text_color: Theme.text_muted
    // The queue lines' figures change ten times a second: each line takes the room of its text with
    // every digit drawn as 0, so the row and the hint before it stay put while only the figures
    // change, and move when a line gets another word or one more digit.
    readonly property real route_width: route_label.room
    readonly property real status_width: status_loader.item ? (status_loader.item as QueueLine).room : 0
    readonly property var cells: ConsoleLogic.lay_out_row(width, 0, 0, 12, status_loader.item
        ? [[route_width, route_width, -1, 0], [status_width, status_width, -1, 0]]
        : [[route_width, route_width, -1, 0]])

    implicitWidth: route_width + (status_loader.item ? 12 + status_width : 0)
    implicitHeight: 18
    height: 18

    QueueLine {
        id: route_label
        objectName: "route_label"
        x: root.cells[0]
        width: root.cells[1]
        height: 18
        // The queue lines come in the interface language (a language switch writes them again):
        // looked up in the run-time texts, each new figure was one more walk of the whole table.
        text: root.venue ? UiText.pick("直接播报译声", "Direct speech playback")
                         : (root.devices ? root.devices.virtual_cable_status_text : "")
        color: root.text_color
    }

    Loader {
        id: status_loader
        active: !root.venue
        x: root.cells.length > 2 ? root.cells[2] : 0
        sourceComponent: QueueLine {
            objectName: "voice_output_status_label"
            width: status_loader.x >= 0 && root.cells.length > 3 ? root.cells[3] : implicitWidth
            height: 18
            text: root.devices ? root.devices.voice_output_status_text : ""
            color: root.text_color
        }
    }
}
