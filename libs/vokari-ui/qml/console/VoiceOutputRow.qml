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
    readonly property real route_width: route_room.advanceWidth
    readonly property real status_width: status_loader.item ? status_room.advanceWidth : 0
    readonly property var cells: ConsoleLogic.lay_out_row(width, 0, 0, 12, status_loader.item
        ? [[route_width, route_width, -1, 0], [status_width, status_width, -1, 0]]
        : [[route_width, route_width, -1, 0]])

    implicitWidth: route_width + (status_loader.item ? 12 + status_width : 0)
    implicitHeight: 18
    height: 18

    TextMetrics {
        id: route_room
        font: route_label.font
        text: route_label.text.replace(/[0-9]/g, "0")
    }

    TextMetrics {
        id: status_room
        font: route_label.font
        text: status_loader.item ? (status_loader.item as Text).text.replace(/[0-9]/g, "0") : ""
    }

    Text {
        id: route_label
        objectName: "route_label"
        x: root.cells[0]
        width: root.cells[1]
        height: 18
        // The queue lines come in the interface language (a language switch writes them again):
        // looked up in the run-time texts, each new figure was one more walk of the whole table.
        text: root.venue ? UiText.pick("直接播报译声", "Direct speech playback")
                         : (root.devices ? root.devices.virtual_cable_status_text : "")
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: root.text_color
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Loader {
        id: status_loader
        active: !root.venue
        x: root.cells.length > 2 ? root.cells[2] : 0
        sourceComponent: Text {
            objectName: "voice_output_status_label"
            width: status_loader.x >= 0 && root.cells.length > 3 ? root.cells[3] : implicitWidth
            height: 18
            text: root.devices ? root.devices.voice_output_status_text : ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: root.text_color
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
