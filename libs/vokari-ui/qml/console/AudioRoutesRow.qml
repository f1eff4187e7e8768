import QtQuick
import Vokari.Ui

// The setup card's last row: whether the virtual audio routes into the meeting app are in place,
// or in venue interpretation the interpreted direction.
Item {
    id: root

    // The session's mode, the platform and the venue's routes, the virtual cables, and the
    // languages of the interpreted direction; null before a host hands them in.
    required property SessionState session
    required property ShellState shell
    required property VenueScreenState venue_screen
    required property DevicesState devices
    required property HistoryState history
    // Where the install button asks for the virtual devices.
    required property WizardController wizard

    readonly property bool venue: session ? session.session_mode === WindowEnums.Venue : false
    readonly property bool windows: shell ? shell.windows_platform : false
    // No sound server answered the last detection: the cables are not known to be missing, and
    // the row says what the audio page says (not ready, and why) instead of offering an install.
    readonly property bool unchecked: !venue && devices ? devices.cables_unchecked : false
    readonly property bool cable_missing: devices ? devices.virtual_cable_missing && !unchecked : false
    readonly property bool routes_ok: ConsoleLogic.routes_ok(venue, venue_screen ? venue_screen.venue_routes_ready : false, cable_missing,
                                                             unchecked)
    readonly property bool button_shown: !venue && cable_missing
    readonly property var cells: {
        const c = [[18, 18, 18, 0], [112, 112, 112, 0], [0, status.implicitWidth, -1, 1]]
        if (button_shown)
            c.push([62, 62, 62, 0])
        c.push([18, 18, 18, 0])
        return ConsoleLogic.lay_out_row(width, 16, 16, 12, c)
    }
    readonly property color primary: Theme.text
    readonly property color secondary: Theme.text_muted

    objectName: "AudioRoutesRow"
    height: 51

    CardIcon { x: root.cells[0]; y: 16.5; icon: "card" }
    Text {
        objectName: "routes_title"
        x: root.cells[2]
        width: 112
        height: 51
        text: ConsoleLogic.routes_title(root.venue, UiText.english)
        font.pixelSize: 13
        color: root.secondary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: status
        objectName: "routes_status"
        x: root.cells[4]
        width: root.cells[5]
        height: 51
        text: root.unchecked ? root.devices.virtual_driver_status_text + UiText.pick("：", ": ")
                               + root.devices.virtual_driver_detail_text
                             : ConsoleLogic.routes_status_text(root.venue, root.windows, root.cable_missing,
                                              root.history ? root.history.source_language_label : "",
                                              root.history ? root.history.target_language_label : "",
                                              root.shell ? root.shell.linux_platform : false, UiText.english)
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: ConsoleLogic.routes_status_secondary(root.venue, root.cable_missing, root.unchecked) ? root.secondary
                                                                                                   : root.primary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HostedPanel {
        active: root.button_shown
        component_name: "RoutesRowButton"
        sourceComponent: InstallDeviceButton { wizard: root.wizard }
        x: root.cells.length > 8 ? root.cells[6] : 0
        width: 62
        height: 51
    }
    RowStatusMark {
        objectName: "routes_mark"
        x: root.cells[root.cells.length - 2]
        height: 51
        ready: root.routes_ok
    }
}
