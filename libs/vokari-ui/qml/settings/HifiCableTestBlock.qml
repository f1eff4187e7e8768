import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The Hi-Fi Cable's last row: the two-line cable test and, while the listen direction does not
// take the meeting bus yet, the button that switches it there.
RowLayout {
    id: root

    required property MainWindowInterface window

    readonly property bool english: window ? window.shell.english_ui : false
    readonly property bool start_pending: window ? window.session.start_pending : false
    readonly property bool idle: window !== null && !window.session.session_active && !window.venue.venue_live && !start_pending

    objectName: "HifiCableTestBlock"
    spacing: 8

    Button {
        objectName: "CableTestButton"
        Layout.fillWidth: true
        Layout.minimumWidth: 64
        Layout.preferredWidth: 0
        Layout.preferredHeight: 30
        kind: "secondary"
        text: root.start_pending ? (root.english ? "Testing…" : "检测中…")
                                 : (root.english ? "Meeting stopped · test cables" : "会议已停止，检测双线路")
        enabled: root.idle
        onClicked: root.window.wizard_controller.recheck_virtual_cables()
    }

    Loader {
        objectName: "use_hifi_slot"
        active: root.window !== null && !root.window.devices.meeting_bus_selected
        visible: active
        Layout.fillWidth: true
        Layout.minimumWidth: 64
        Layout.preferredWidth: 0
        Layout.preferredHeight: 30
        sourceComponent: Button {
            objectName: "UseHifiCableButton"
            height: 30
            kind: "secondary"
            text: root.english ? "Use Hi-Fi Cable" : "使用 Hi-Fi Cable"
            enabled: root.idle
            onClicked: root.window.devices_controller.use_meeting_bus()
        }
    }
}
