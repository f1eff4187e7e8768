import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// A transparent touch area exactly over one device selector of the live screens while the
// capture-source picker is open: a click opens the picker for that selector's role (or closes it
// on the role already open). A popup parented to its selector, so it stands in the window's overlay
// above the picker's backdrop (and below the output picker) and follows the selector as it moves.
Toolkit.Popup {
    id: root

    required property MainWindowInterface window
    readonly property MainWindowInterface w: window
    property int role: WindowEnums.NoDeviceRole
    property bool capture: false
    // Its selector, about to open the picker: the selector's holder hands it on to the picker.
    signal opening(Item opener)

    // The conditions under which the open picker leaves each selector clickable.
    readonly property bool live_view: !!w && (w.session.session_mode === WindowEnums.Meeting || w.session.session_mode === WindowEnums.Venue)
    readonly property bool console_idle: live_view && !w.session.live_captions_present && !w.session.session_busy
    readonly property bool incoming_selectable: !!w && w.shell.windows_platform && w.session.session_mode !== WindowEnums.Venue
                                                && (!w.setup.hifi_cable_ready || !w.devices.meeting_bus_selected)
    readonly property bool picker_open: !!w && w.devices.device_picker_open && w.devices.device_picker_has_role
    readonly property bool shown: picker_open
        && (role === WindowEnums.ConsoleMicrophoneRole || role === WindowEnums.ConsoleSpeakerRole ? console_idle
            : role === WindowEnums.SpeakerRouteRole ? console_idle && w.shell.windows_platform && w.session.session_mode !== WindowEnums.Venue
            : role === WindowEnums.ListenSourceRole ? console_idle && incoming_selectable
            : live_view)

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    background: null
    modal: false
    dim: false
    focus: false
    closePolicy: Toolkit.Popup.NoAutoClose
    // Above the capture-source picker's popup, below the output picker's.
    z: 8.5
    visible: shown

    contentItem: Loader {
        active: root.shown
        sourceComponent: MouseArea {
            objectName: "device_hotspot_" + root.role
            onClicked: {
                if (!root.w)
                    return
                root.opening(root.parent)
                root.w.devices_controller.open_device_picker(root.capture, root.role)
            }
        }
    }
}
