import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The device picker of the live screens' six selectors: a 334 px panel at the selector that
// opened it (roles 3 to 6 grow upward from it), with the role's title, a refresh button, the
// device list and a note. The selectors stay clickable through their hotspots, which stand above
// the backdrop (DeviceChipHotspot).
// Its popup stands above the wizard's layer and below the output picker's; it takes no keyboard
// focus (the window's keys move the highlight) and leaves the window's shortcuts acting. Tab
// reaches its refresh button and stays there; the arrows still move the highlight then.
ModalPopup {
    id: root

    required property MainWindowInterface window
    readonly property MainWindowInterface w: window

    readonly property int role: w ? w.devices.device_picker_role : WindowEnums.NoDeviceRole
    readonly property bool capture: w ? w.devices.device_picker_capture : false
    readonly property bool venue: w ? w.devices.device_picker_venue : false
    readonly property bool english: w ? w.shell.english_ui : false
    readonly property LabelListModel rows: w ? w.devices_controller.device_rows : null
    readonly property int row_count: rows ? rows.count : 0
    readonly property real window_width: w ? w.width : 0
    readonly property real window_height: w ? w.height : 0
    // The chip or row that opened the picker, handed in with the opening. A role whose opener is
    // not there opens at the default place, not at the window's corner.
    property Item opener: null
    // Each move of the opener or of an item holding it changes this place, and the opener's box
    // is then mapped into the picker again.
    readonly property ItemPlace opener_place: ItemPlace { item: root.opener }
    readonly property int anchored_role: opener ? role : WindowEnums.NoDeviceRole
    readonly property rect anchor: {
        void opener_place.rect
        // The opener may be gone before the role that follows it is evaluated again.
        return anchored_role !== WindowEnums.NoDeviceRole && opener ? opener.mapToItem(root, 0, 0, opener.width, opener.height) : Qt.rect(0, 0, 0, 0)
    }
    readonly property real anchor_x: WindowLogic.device_picker_x(anchored_role, anchor)
    readonly property real anchor_y: WindowLogic.device_picker_y(anchored_role, anchor, 250)
    readonly property real note_height: note.preferred_height
    // 334 px, wider where a device's name needs it (the meeting speaker's "Your headphones ·
    // capture meeting app in Vokari"), so that every row shows its name whole, within the window.
    readonly property real panel_width: Math.max(334, Math.min(Math.ceil(row_measures.implicitWidth) + 48 + 14, window_width - 272))
    readonly property real list_width: panel_width - 14
    readonly property real panel_x: PickerMath.device_panel_x(anchor_x, window_width - (panel_width - 334))
    readonly property real room: PickerMath.device_panel_room(role, anchor_y, window_height)
    readonly property real panel_height: PickerMath.device_panel_height(note_height, row_count, room)
    readonly property real panel_y: PickerMath.device_panel_y(role, anchor_y, panel_height)
    readonly property real button_width: english ? 96 : 78
    readonly property real title_width: english ? 194 : 212
    readonly property bool refresh_focused: refresh.focused

    readonly property string title_text: role === WindowEnums.SpeakerRouteRole
        ? (english ? "Meeting speaker" : "会议扬声器")
        : role === WindowEnums.ListenSourceRole ? (english ? "Incoming audio" : "对方声音来源")
        : venue && capture ? UiText.pick("采集设备", "Capture device")
        : venue ? UiText.pick("播报扬声器", "Playback speaker")
        : capture ? UiText.pick("我的麦克风", "My microphone")
        : UiText.pick("我的扬声器", "My speakers")
    readonly property string note_text: role === WindowEnums.SpeakerRouteRole ? (english ? "Use the same speaker in your meeting app." : "请在会议软件中选择相同的扬声器。")
        : role === WindowEnums.ListenSourceRole ? (english ? "Choose the system or app audio to translate." : "选择需要翻译的系统或应用声音。")
        : venue && capture ? UiText.pick("用于采集现场话筒或调音台的发言声音。", "Capture speech from the venue microphone or mixer.")
        : venue ? UiText.pick("目标语言译声从这里播报；不显示 Vokari 虚拟声卡。", "Translated speech plays here; Vokari virtual audio devices are excluded.")
        : capture ? UiText.pick("用于翻译你自己讲话的输入设备。", "Input device used to translate what you say.")
        : UiText.pick("对方的译声从这里播放给你；不显示 Vokari 虚拟声卡。", "Their translated voice plays here. Vokari virtual devices are hidden.")

    objectName: "CaptureSourcePicker"
    stacking: 8
    scrim_shown: false
    takes_focus: false
    holds_window_shortcuts: false
    focus_chain: [refresh]

    function refresh_devices() {
        if (!w)
            return
        if (venue)
            w.venue_controller.refresh_venue_catalog()
        else
            w.devices_controller.refresh_devices()
    }

    // A picker opened for one mode closes when the mode changes under it, so its choice cannot
    // land in the other mode's record.
    Connections {
        target: root.w ? root.w.session : null
        function onSession_modeChanged() { root.w.devices_controller.close_device_picker() }
    }

    // The rows' names at their natural widths, in the rows' font: the widest sets the panel's width.
    Column {
        id: row_measures
        visible: false
        Repeater {
            model: root.rows
            Text {
                required property string label
                text: label
                textFormat: Text.PlainText
                font.pixelSize: 14
                // The chosen row's weight, the wider one.
                font.weight: 500
            }
        }
    }

    MouseArea {
        objectName: "backdrop"
        anchors.fill: parent
        onClicked: if (root.w) root.w.devices_controller.close_device_picker()
    }

    BoxShadow {
        objectName: "shadow"
        anchors.fill: panel
        anchors.margins: -extent
        color: Theme.shadow
        radius: Theme.radius_small
        blur: 8
        offset_y: 2
    }

    Rectangle {
        id: panel
        objectName: "panel"
        x: root.panel_x
        y: root.panel_y
        width: root.panel_width
        height: root.panel_height
        radius: 12
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border
        // What the focused refresh button does not take is the window's picker keys'.
        Keys.onPressed: (event) => event.accepted = !!root.w && root.w.devices_controller.device_key(event.key)

        ColumnLayout {
            anchors.fill: parent
            anchors.topMargin: 7
            anchors.bottomMargin: 7
            anchors.leftMargin: 7
            anchors.rightMargin: 7
            spacing: 0

            Item {
                objectName: "header"
                Layout.preferredWidth: root.list_width
                Layout.minimumHeight: 44
                Layout.maximumHeight: 44

                Text {
                    objectName: "title"
                    x: 10
                    y: 6
                    width: root.title_width
                    height: 30
                    text: root.title_text
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: 600
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Button {
                    id: refresh
                    objectName: "refresh"
                    kind: "ghost"
                    intercept_tab: true
                    gapless_ring: true
                    onTab_pressed: (backward) => root.cycle_focus(backward ? -1 : 1)
                    x: root.list_width - width - 10
                    y: 6
                    width: root.button_width
                    height: 30
                    icon: "refresh"
                    text: UiText.pick("刷新", "Refresh")
                    onClicked: root.refresh_devices()
                }
            }

            OptionListView {
                id: list
                objectName: "list"
                Layout.preferredWidth: root.list_width
                Layout.fillHeight: true
                Layout.minimumHeight: 50
                Layout.preferredHeight: Math.max(root.row_count * 40, 0)
                model: root.rows
                selected_index: root.w ? root.w.devices.device_picker_selected_row : 0
                current_index: root.w ? root.w.devices.device_picker_highlight : 0
                opens_at_top: true
                first_row_muted: root.capture && !root.venue
                onRow_clicked: (index) => { if (root.w) root.w.devices_controller.choose_device(index) }
            }

            Item {
                objectName: "note_area"
                Layout.preferredWidth: root.list_width
                Layout.minimumHeight: root.note_height + 10
                Layout.maximumHeight: root.note_height + 10

                ParagraphText {
                    id: note
                    objectName: "note"
                    x: 10
                    y: 6
                    width: root.list_width - 20
                    height: preferred_height
                    text: root.note_text
                    font_size: 12
                    wrap: Text.WordWrap
                    color: Theme.text_muted
                }
            }
        }
    }
}
