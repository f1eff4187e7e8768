import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The modal device picker of the audio settings page: my microphone, the output of the other
// side's translated voice, or the other side's audio source. A dimmed window with a centred
// panel: title and refresh button, a hint, the device list and a done button. Its popup stands
// above the settings' layer and below the voice list's; it takes no keyboard focus (the window's
// keys move the highlight) and leaves the window's shortcuts acting, so Escape keeps the window's order.
// Tab reaches its two buttons and cycles between them; the arrows still move the highlight then.
ModalPopup {
    id: root

    required property MainWindowInterface window
    readonly property MainWindowInterface w: window

    readonly property bool capture: w ? w.devices.device_picker_capture : false
    readonly property bool output: w ? w.devices.device_picker_output_list : false
    readonly property real window_width: w ? w.width : 0
    readonly property real window_height: w ? w.height : 0
    readonly property real panel_height: PickerMath.output_panel_height(window_height)
    readonly property real panel_y: (window_height - panel_height) / 2

    objectName: "OutputDevicePicker"
    stacking: 9
    takes_focus: false
    holds_window_shortcuts: false
    focus_chain: [refresh, done_button]
    onBackdrop_clicked: root.done()

    function done() {
        if (w)
            w.devices_controller.close_device_picker()
    }

    Rectangle {
        id: panel
        objectName: "panel"
        x: (root.window_width - 480) / 2
        y: root.panel_y
        width: 480
        height: root.panel_height
        radius: 16
        color: Theme.input_background
        // What a focused button does not take is the window's picker keys'.
        Keys.onPressed: (event) => event.accepted = !!root.w && root.w.devices_controller.device_key(event.key)

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 10

            RowLayout {
                objectName: "header"
                Layout.fillWidth: true
                spacing: 8

                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    text: root.capture ? UiText.pick("选择我的麦克风", "Select my microphone")
                        : root.output ? UiText.pick("译声播放设备", "Translated audio output")
                        : UiText.pick("选择对方音频", "Select other-side audio")
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: 600
                    color: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Button {
                    id: refresh
                    objectName: "refresh"
                    kind: "secondary"
                    intercept_tab: true
                    gapless_ring: true
                    onTab_pressed: (backward) => root.cycle_focus(backward ? -1 : 1)
                    Layout.minimumWidth: 60
                    Layout.maximumWidth: 60
                    Layout.preferredHeight: 30
                    Layout.fillWidth: false
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 60
                    text: UiText.pick("刷新", "Refresh")
                    font_size: 13
                    onClicked: if (root.w) root.w.devices_controller.refresh_devices()
                }
            }

            Text {
                objectName: "hint"
                Layout.fillWidth: true
                text: root.output ? UiText.pick("请选择用于播放对方译声的真实输出设备",
                                                "Choose a physical output device for the other side\u2019s translated voice")
                                  : UiText.pick("选择当前可用的音频设备", "Choose an available audio device")
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.text_muted
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            OptionListView {
                objectName: "list"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 50
                model: root.w ? root.w.devices_controller.device_rows : null
                selected_index: root.w ? root.w.devices.device_picker_selected_row : 0
                current_index: root.w ? root.w.devices.device_picker_highlight : 0
                opens_at_top: true
                first_row_muted: !root.output
                onRow_clicked: (index) => { if (root.w) root.w.devices_controller.choose_device(index) }
            }

            Button {
                id: done_button
                objectName: "done"
                kind: "secondary"
                intercept_tab: true
                gapless_ring: true
                onTab_pressed: (backward) => root.cycle_focus(backward ? -1 : 1)
                Layout.minimumWidth: 74
                Layout.maximumWidth: 74
                Layout.preferredHeight: 36
                Layout.minimumHeight: 36
                Layout.maximumHeight: 36
                Layout.fillWidth: false
                // Keeps its own width at the panel's left inset, under the list's first column.
                Layout.alignment: Qt.AlignLeft
                implicitWidth: 74
                text: UiText.pick("完成", "Done")
                font_size: 14
                onClicked: root.done()
            }
        }
    }
}
