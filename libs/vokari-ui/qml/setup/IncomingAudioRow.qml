import QtQuick
import Vokari.Ui

// The console's incoming-audio line: a monitor icon, the caption, the chosen listen source (which
// opens the device picker for role 5) and, while the Hi-Fi Cable is absent, "安装 Hi-Fi".
Item {
    id: root

    // The window whose states the row shows and whose actions it runs; a hosting panel hands it
    // in once the row exists, so it is null until then.
    property MainWindowInterface window: null
    // The control the device picker is about to open at, handed up to the window that shows the picker.
    signal device_picker_opening(Item opener)
    // Width of the console page that hosts the line.
    property real page_width: 760

    readonly property string source_label: window ? window.devices.chosen_listen_source_name : ""

    objectName: "IncomingAudioRow"

    x: 1
    width: Math.min(page_width, 760) - 66
    height: 51
    implicitHeight: 51

    // Cells of one row: 16 px padding, 12 px gaps, the icon (18) and the caption (112) fixed; the
    // selector and "安装 Hi-Fi" share what is left, the button taking at least 64 px.
    readonly property bool install_shown: !!window && window.setup.hifi_cable_absent
    readonly property real free_width: Math.max(width - 186, 0)
    readonly property real install_width: install_shown ? Math.max(64, (free_width - 12) / 2) : 0
    readonly property real cell_width: install_shown ? Math.max(free_width - 12 - install_width, 0) : free_width

    CardIcon {
        objectName: "icon"
        icon: "monitor"
        x: 16
        width: 18
        height: 51
    }

    Text {
        objectName: "caption"
        x: 46
        width: 112
        height: 51
        text: UiText.english ? "Incoming audio" : "对方声音来源"
        textFormat: Text.PlainText
        font.pixelSize: 13
        verticalAlignment: Text.AlignVCenter
        color: Theme.text_muted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Item {
        id: cell
        objectName: "row_cell"
        x: 170
        width: root.cell_width
        height: 51

        AudioSetupRow {
            id: row
            objectName: "row"
            x: -8
            y: 9.5
            width: Math.min(cell.width + 8, natural_width)
            label: root.source_label
            enabled: !!root.window && !root.window.session.session_active && !root.window.venue.venue_live && !root.window.session.start_pending
            expanded: !!root.window && root.window.devices.device_picker_open && root.window.devices.device_picker_has_role && root.window.devices.device_picker_role === WindowEnums.ListenSourceRole
            focus_request: !!root.window && !root.window.settings.settings_visible && !root.window.devices.device_picker_open
                           && root.window.devices.device_picker_has_role && root.window.devices.device_picker_role === WindowEnums.ListenSourceRole
            onClicked: {
                if (!root.window)
                    return
                root.device_picker_opening(row)
                root.window.devices_controller.open_device_picker(false, WindowEnums.ListenSourceRole)
            }
            DeviceChipHotspot { window: root.window; role: 5; capture: false; onOpening: (opener) => root.device_picker_opening(opener) }
        }
    }

    Loader {
        objectName: "install_hifi"
        active: root.install_shown
        x: 170 + root.cell_width + 12
        width: root.install_width
        height: 51
        sourceComponent: InstallHifiButton { window: root.window }
    }
}
