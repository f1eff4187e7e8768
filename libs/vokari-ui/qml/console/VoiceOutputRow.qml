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
    readonly property real status_width: status_loader.item ? (status_loader.item as Item).implicitWidth : 0
    readonly property var cells: ConsoleLogic.lay_out_row(width, 0, 0, 12, status_loader.item
        ? [[route_label.implicitWidth, route_label.implicitWidth, -1, 0], [status_width, status_width, -1, 0]]
        : [[route_label.implicitWidth, route_label.implicitWidth, -1, 0]])

    implicitWidth: route_label.implicitWidth + (status_loader.item ? 12 + status_width : 0)
    implicitHeight: 18
    height: 18

    Text {
        id: route_label
        objectName: "route_label"
        x: root.cells[0]
        width: root.cells[1]
        height: 18
        text: root.venue ? UiText.pick("直接播报译声", "Direct speech playback")
                         : RuntimeTextBridge.translate(root.devices ? root.devices.virtual_cable_status_text : "",
                                                       RuntimeTextBridge.revision)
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
            text: RuntimeTextBridge.translate(root.devices ? root.devices.voice_output_status_text : "",
                                              RuntimeTextBridge.revision)
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: root.text_color
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
