import QtQuick
import Vokari.Ui

// The console's meeting-speaker line (Windows, personal translation): "Hi-Fi Cable" while the
// meeting bus is the listen source, else the headphones route; opens the device picker for the
// meeting speaker (role 6), anchored where the row last reported itself.
Item {
    id: root

    property var window: null
    readonly property var w: window

    objectName: "MeetingSpeakerRow"
    implicitHeight: 51
    height: 51

    AudioSetupRow {
        id: row
        objectName: "row"
        x: -8
        y: 9.5
        width: Math.min(root.width + 8, natural_width)
        label: root.w && root.w.setup.hifi_cable_ready && root.w.devices.meeting_bus_selected ? "Hi-Fi Cable"
                                                                                : (root.w ? root.w.devices.headphones_capture_label : "")
        enabled: !!root.w && !root.w.session.session_active && !root.w.general.venue_live && !root.w.session.start_pending
        expanded: !!root.w && root.w.general.device_picker_open && root.w.devices.device_picker_has_role && root.w.devices.device_picker_role === 6
        onClicked: if (root.w) root.w.open_device_picker(false, 6)
        onGeometry_changed: (x, y, width, height) => {
            if (root.w)
                root.w.devices.meeting_speaker_chip_rect = { x: x, y: y, width: width, height: height }
        }
        Component.onCompleted: start_up()
    }
}
