import QtQuick
import Vokari.Ui

// The console's meeting-speaker line (Windows, personal translation): "Hi-Fi Cable" while the
// meeting bus is the listen source, else the headphones route; opens the device picker for the
// meeting speaker (role 6), which opens at the row. While the chosen meeting bus cannot be reached
// (its cable gone, or no sound server answering) the line names the meeting speaker as the window
// does for the meeting app's settings ("Device disconnected · …"): nothing captures the meeting
// from the headphones meanwhile.
Item {
    id: root

    // The window whose states the row shows and whose actions it runs; a hosting panel hands it
    // in once the row exists, so it is null until then.
    property MainWindowInterface window: null
    // The control the device picker is about to open at, handed up to the window that shows the picker.
    signal device_picker_opening(Item opener)

    objectName: "MeetingSpeakerRow"

    implicitHeight: 51
    height: 51

    AudioSetupRow {
        id: row
        objectName: "row"
        x: -8
        y: 9.5
        width: Math.min(root.width + 8, natural_width)
        label: !root.window ? ""
               : !root.window.devices.meeting_bus_selected ? root.window.devices.headphones_capture_label
               : root.window.setup.hifi_cable_ready ? "Hi-Fi Cable"
               : root.window.devices.listen_source_label
        enabled: !!root.window && !root.window.session.session_active && !root.window.venue.venue_live && !root.window.session.start_pending
        expanded: !!root.window && root.window.devices.device_picker_open && root.window.devices.device_picker_has_role && root.window.devices.device_picker_role === WindowEnums.SpeakerRouteRole
        // The picker it opened hands the focus back once it closes, as the setup card's rows do.
        focus_request: !!root.window && !root.window.settings.settings_visible && !root.window.devices.device_picker_open
                       && root.window.devices.device_picker_has_role && root.window.devices.device_picker_role === WindowEnums.SpeakerRouteRole
        onClicked: {
            if (!root.window)
                return
            root.device_picker_opening(row)
            root.window.devices_controller.open_device_picker(false, WindowEnums.SpeakerRouteRole)
        }
        DeviceChipHotspot { window: root.window; role: 6; capture: false; onOpening: (opener) => root.device_picker_opening(opener) }
    }
}
