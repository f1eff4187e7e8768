import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The console's incoming-audio line: a monitor icon, the caption, the chosen listen source (which
// opens the device picker for role 5) and, while the Hi-Fi Cable is absent, "安装 Hi-Fi".
Item {
    id: root

    property var window: null
    readonly property var w: window
    // Width of the console page that hosts the line.
    property real page_width: 760

    readonly property string source_label: w ? WindowLogic.row_text(w.listen_sources, w.listen_source_index) : ""

    objectName: "IncomingAudioRow"
    x: 1
    width: Math.min(page_width, 760) - 66
    height: 51
    implicitHeight: 51

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12

        CardIcon {
            objectName: "icon"
            icon: "monitor"
            Layout.preferredWidth: 18
            Layout.minimumWidth: 18
            Layout.maximumWidth: 18
            Layout.fillHeight: true
        }

        Text {
            objectName: "caption"
            Layout.preferredWidth: 112
            Layout.minimumWidth: 112
            Layout.maximumWidth: 112
            Layout.fillHeight: true
            text: root.w && root.w.english_ui ? "Incoming audio" : "对方声音来源"
            textFormat: Text.PlainText
            font.pixelSize: 13
            verticalAlignment: Text.AlignVCenter
            color: Theme.dark_mode ? "#A1A1A1" : "#6B6B6B"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item {
            id: cell
            objectName: "row_cell"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: 0

            AudioSetupRow {
                id: row
                objectName: "row"
                x: -8
                y: 9.5
                width: Math.min(cell.width + 8, natural_width)
                label: root.source_label
                enabled: !!root.w && !root.w.session_active && !root.w.venue_live && !root.w.start_pending
                expanded: !!root.w && root.w.device_picker_open && root.w.device_picker_role_mode && root.w.device_picker_role === 5
                onClicked: if (root.w) root.w.open_device_picker(false, 5)
                onGeometry_changed: (x, y, width, height) => {
                    if (root.w)
                        root.w.incoming_audio_anchor = { x: x, y: y, width: width, height: height }
                }
                Component.onCompleted: start_up()
            }
        }

        Loader {
            objectName: "install_hifi"
            active: !!root.w && root.w.hifi_cable_absent
            visible: active
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 64
            Layout.preferredWidth: 0
            sourceComponent: InstallHifiButton { window: root.w }
        }
    }
}
