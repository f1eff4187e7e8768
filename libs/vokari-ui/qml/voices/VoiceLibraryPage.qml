import QtQuick
import QtQuick.Controls.Basic as Toolkit
import QtQuick.Layouts
import Vokari.Ui

// The voice library: the saved voices of one service (Doubao or Qwen) over a dimmed window, with
// Doubao's slot query, the state notes, the in-page postpaid confirmation, and the start of a new
// voice. Tab moves by numbered zones (VoicesController.library_tab), not by the toolkit's focus chain. Its
// popup stands below the creation page's; it opens on its close button, and Escape runs the
// window's order, or cancels the postpaid question while that is up.
ModalPopup {
    id: page_root

    required property VoicesState voices
    // Where the form's edits go.
    required property VoicesController voices_controller
    required property bool session_active
    // The creation or the training page is open above this one.
    required property bool creation_page_open
    required property bool training_page_open

    signal use_voice(string voice_id, bool confirmed)
    signal close_requested()
    signal prepare_reference()
    signal query_voice()

    readonly property bool doubao_selected: voices.voice_pages_doubao
    readonly property bool query_busy: voices.voice_query_running
    readonly property bool service_key_ready: voices.voice_library_key_ready
    // The saved voices, changed in place when the application gives new rows.
    readonly property VoiceLibraryModel rows: voices_controller.library_rows
    readonly property int row_count: rows.count
    readonly property int list_zone: doubao_selected ? 4 : 3
    // A field of spaces names no slot.
    readonly property bool query_button_enabled: service_key_ready && !query_busy && voices.voice_query_slot_text.trim() !== ""
    readonly property bool reference_enabled: !query_busy && !session_active
    readonly property real panel_width: Math.min(width - 48, 680)
    readonly property real panel_height: Math.min(height - 48, 580)
    readonly property real column_width: panel_width - 48

    property int focus_zone: 0
    property int focus_request_zone: 0
    property int focus_request_serial: 0
    property int selected_row: 0
    property int selection_serial: 0
    property string pending_postpaid_voice_id: ""
    property string pending_postpaid_voice_name: ""
    property bool creation_seen: false
    readonly property bool voice_list_overflows: list.contentHeight > list.height

    readonly property string state_text: {
        switch (voices.voice_library_note) {
        case WindowEnums.NoNote: return ""
        case WindowEnums.Synced: return UiText.pick("音色已同步", "Voices synced")
        case WindowEnums.NotCreated: return UiText.pick("音色尚未创建", "This voice hasn't been created")
        case WindowEnums.Training: return UiText.pick("音色训练中，请稍后再次查询", "Voice training is in progress; query again later")
        case WindowEnums.TrainingFailed: return UiText.pick("音色训练失败；当前选择未改变", "Voice training failed; your selection was kept")
        case WindowEnums.Incompatible: return UiText.pick("音色尚不兼容当前同传模型", "This voice isn't compatible with the current translation model")
        default: return voices.voice_library_note > 0 ? UiText.pick("已保存音色选择", "Voice selection saved") : ""
        }
    }

    function bump(n) { return n >= 2147483647 ? n : n + 1 }
    function focus_close() { close_button.forceActiveFocus(Qt.OtherFocusReason) }
    function focus_reference_button() { reference_button.forceActiveFocus(Qt.OtherFocusReason) }
    function request_focus_zone(n) {
        focus_zone = n
        focus_request_zone = n
        focus_request_serial = bump(focus_request_serial)
    }
    function select_voice_row(i) {
        focus_zone = list_zone
        selected_row = i
        list.contentY = -VoiceLibraryFocus.row_scroll(i, -list.contentY, list.height)
        selection_serial = bump(selection_serial)
    }
    function handle_tab(shift) {
        const move = voices_controller.library_tab(focus_zone, shift, selected_row, pending_postpaid_voice_id !== "",
                                                   session_active)
        // x: 0 close button, 1 reference button, 2 a zone by request, 3 a row; y: the zone or row.
        if (move.x === 0)
            focus_close()
        else if (move.x === 1)
            focus_reference_button()
        else if (move.x === 2)
            request_focus_zone(move.y)
        else
            select_voice_row(move.y)
    }

    objectName: "VoiceLibraryPage"
    stacking: 12
    covered: creation_page_open || training_page_open
    scrim_shown: false
    initial_focus: close_button
    // The in-page postpaid question answers Escape itself, as Cancel, and the library stays up;
    // the window's own postpaid dialog, first in the window's order, goes first.
    escape_held: pending_postpaid_voice_id !== "" && !covered && !covered_by_layer
                 && !voices.postpaid_voice_confirm_visible

    // Created fresh whenever they are shown, so the query panel and the confirmation start anew.
    Component {
        id: query_panel_component
        VoiceQueryPanel {
            page: page_root
            voices: page_root.voices
            voices_controller: page_root.voices_controller
            width: page_root.column_width
        }
    }
    Component {
        id: postpaid_component
        PostpaidVoiceConfirmPanel {
            page: page_root
            width: page_root.column_width
        }
    }
    onPending_postpaid_voice_idChanged: {
        if (pending_postpaid_voice_id === "")
            return
        focus_zone = 99
        focus_request_zone = 99
        focus_request_serial = bump(focus_request_serial)
    }
    onCreation_page_openChanged: {
        if (creation_page_open)
            creation_seen = true
        else if (creation_seen && reference_button.enabled)
            focus_reference_button()
    }

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: Theme.scrim

        MouseArea {
            objectName: "backdrop_touch"
            anchors.fill: parent
            onClicked: page_root.close_requested()
        }
    }

    Rectangle {
        id: panel
        objectName: "panel"
        x: (page_root.width - page_root.panel_width) / 2
        y: (page_root.height - page_root.panel_height) / 2
        width: page_root.panel_width
        height: page_root.panel_height
        radius: 16
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border

        MouseArea {
            objectName: "panel_touch"
            anchors.fill: parent
        }

        FocusScope {
            id: panel_focus
            anchors.fill: parent
            focus: true

            Keys.onPressed: (event) => {
                if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
                    return
                event.accepted = true
                page_root.handle_tab(event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) !== 0)
            }

            ColumnLayout {
                x: 24
                y: 24
                width: page_root.column_width
                height: page_root.panel_height - 48
                spacing: 12

                RowLayout {
                    objectName: "header_row"
                    spacing: 0
                    Layout.fillWidth: true
                    Layout.minimumHeight: 36
                    Layout.maximumHeight: 36

                    Text {
                        objectName: "header_title"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        text: page_root.doubao_selected ? UiText.pick("豆包 · 我的音色", "Doubao · My voices")
                                                   : UiText.pick("千问 · 我的音色", "Qwen · My voices")
                        textFormat: Text.PlainText
                        font.pixelSize: 20
                        font.weight: 600
                        color: Theme.text
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Button {
                        id: reference_button
                        objectName: "reference_button"
                        Layout.preferredWidth: 190
                        Layout.maximumWidth: 190
                        Layout.fillWidth: false
                        Layout.preferredHeight: 36
                        kind: "secondary"
                        font_size: 14
                        activeFocusOnTab: false
                        text: UiText.pick("准备参考音频", "Prepare reference audio")
                        enabled: page_root.reference_enabled
                        onActiveFocusChanged: if (activeFocus) page_root.focus_zone = 5
                        onClicked: page_root.prepare_reference()
                    }
                    Button {
                        id: close_button
                        objectName: "close_button"
                        Layout.preferredWidth: 36
                        Layout.maximumWidth: 36
                        Layout.fillWidth: false
                        Layout.preferredHeight: 36
                        kind: "ghost"
                        font_size: 14
                        icon: "close"
                        activeFocusOnTab: false
                        accessible_label: UiText.pick("关闭音色管理", "Close voice manager")
                        onActiveFocusChanged: if (activeFocus) page_root.focus_zone = 0
                        onClicked: page_root.close_requested()
                    }
                }

                VoiceLibraryNote {
                    objectName: "intro_note"
                    column_width: page_root.column_width
                    Layout.preferredHeight: preferred_height
                    Layout.maximumHeight: preferred_height
                    text: UiText.pick("这里只管理本机保存的音色，不同步业务空间。创建成功后，音色也会出现在翻译音色下拉框中。",
                                      "Manage voices saved on this computer. Newly created voices also appear in the translation voice menu.")
                }
                // The notes hold no state of their own; hidden they take no room in the column.
                VoiceLibraryNote {
                    objectName: "local_only_note"
                    visible: !page_root.service_key_ready
                    column_width: page_root.column_width
                    Layout.preferredHeight: preferred_height
                    font_size: 14
                    color: Theme.warning_text
                    text: UiText.pick("当前仅显示本机音色；使用服务时请在翻译设置中配置 API key。",
                                      "Only locally saved voices are shown. Configure the service API key before using translation.")
                }
                Loader {
                    objectName: "query_panel"
                    active: page_root.doubao_selected
                    visible: active
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    sourceComponent: query_panel_component
                }
                VoiceQueryBusyLine {
                    objectName: "busy_line"
                    visible: page_root.query_busy
                    Layout.fillWidth: true
                }
                VoiceLibraryNote {
                    objectName: "query_message_line"
                    visible: page_root.voices.voice_query_message !== ""
                    column_width: page_root.column_width
                    Layout.preferredHeight: preferred_height
                    color: Theme.danger
                    text: RuntimeTextBridge.translate(page_root.voices.voice_query_message, RuntimeTextBridge.revision)
                }
                VoiceLibraryNote {
                    objectName: "sync_state_message"
                    visible: page_root.state_text !== ""
                    column_width: page_root.column_width
                    Layout.preferredHeight: preferred_height
                    text: page_root.state_text
                }
                VoiceLibraryNote {
                    objectName: "stop_translation_guard"
                    visible: page_root.session_active
                    column_width: page_root.column_width
                    Layout.preferredHeight: preferred_height
                    text: UiText.pick("翻译中不能更改音色，请先停止翻译", "Stop translation before changing voices")
                }
                Text {
                    objectName: "empty_state"
                    visible: page_root.row_count === 0
                    Layout.fillWidth: true
                    Layout.preferredHeight: 60
                    text: UiText.pick("还没有可用的克隆音色", "No cloned voices available yet")
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: Theme.text_muted
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ListView {
                    id: list
                    objectName: "voice_list"
                    Layout.preferredWidth: Math.max(page_root.column_width, 50)
                    Layout.fillHeight: true
                    Layout.minimumHeight: 50
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: page_root.rows
                    activeFocusOnTab: false
                    WheelStep { view: list }
                    Accessible.role: Accessible.List
                    Toolkit.ScrollBar.vertical: Toolkit.ScrollBar {
                        policy: PlatformInfo.windows_platform ? Toolkit.ScrollBar.AlwaysOff : Toolkit.ScrollBar.AsNeeded
                    }
                    Toolkit.ScrollBar.horizontal: Toolkit.ScrollBar { policy: Toolkit.ScrollBar.AlwaysOff }
                    delegate: VoiceRow { page: page_root }

                    Loader {
                        objectName: "page_scroll_bar"
                        active: PlatformInfo.windows_platform && page_root.voice_list_overflows
                        x: list.width - 15
                        y: 0
                        width: 15
                        height: list.height
                        sourceComponent: PageScrollBar {
                            page_height: list.height
                            scroll_range: Math.max(0, list.contentHeight - list.height)
                            viewport_y: -list.contentY
                            onViewport_yChanged: list.contentY = -viewport_y
                        }
                    }
                }
                Loader {
                    objectName: "postpaid_confirm"
                    active: page_root.pending_postpaid_voice_id !== ""
                    visible: active
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    sourceComponent: postpaid_component
                }
            }
        }
    }
}
