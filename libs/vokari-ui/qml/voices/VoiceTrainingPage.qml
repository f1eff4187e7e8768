import QtQuick
import QtQuick.Controls.Basic as Toolkit
import QtQuick.Layouts
import Vokari.Ui

// The creation form of a new voice: display name, voice id (Qwen prefix, Doubao slot id or
// custom name), the clip's language and text, the Doubao preview text, slot choice and retrain
// consent, the create button with its busy row, state and message lines, the Doubao status
// query and the way back to the library. Tab runs by numbered slots (VoiceTrainingFocus). Its
// popup stands below the API key dialog's; it opens on its close button, and Escape runs the
// window's order.
ModalPopup {
    id: training

    required property VoicesState voices
    // Where the form's edits go.
    required property VoicesController voices_controller
    required property bool session_active

    signal close_requested()
    signal train()
    signal open_library()
    signal query_training_status()
    signal form_changed()

    readonly property bool doubao: voices.voice_pages_doubao
    readonly property bool busy: voices.voice_creation_busy
    readonly property int code: voices.voice_creation_code
    readonly property int result: voices.voice_creation_result
    readonly property real card_width: Math.min(width - 48, 680)
    readonly property real card_height: Math.min(height - 48, 580)
    readonly property real form_width: Math.max(card_width - 48, 50)
    readonly property real field_width: Math.max(form_width - 16, 160)
    readonly property bool form_enabled: !busy && !session_active
    // A failed save of a result may be retried without a clip; an unknown or running training
    // is never submitted again.
    readonly property bool can_submit: (voices.reference_clip_held || code === 4) && !busy && !session_active
                                       && result !== WindowEnums.VoiceTraining && code !== 9
    readonly property bool query_enabled: !busy && !session_active
    // Why the primary button is disabled, where nothing else on the page says it already: the
    // busy row, the state and the failure line speak for themselves.
    readonly property string submit_blocked_text: {
        if (can_submit || busy)
            return ""
        if (session_active)
            return UiText.pick("翻译进行中；停止翻译后才能创建音色。", "A translation is running. Stop it to create a voice.")
        if (result === WindowEnums.VoiceTraining && code !== 6)
            return VoicePageTexts.creation(6, UiText.english)
        if (!voices.reference_clip_held && code !== 4 && code !== 3 && code !== 9)
            return VoicePageTexts.creation(3, UiText.english)
        return ""
    }

    property int focus_slot: 0
    property int focus_request_slot: 0
    property int focus_request_serial: 0

    function focus_default() { close_button.forceActiveFocus(Qt.OtherFocusReason) }
    function request_focus(n) {
        focus_request_slot = n
        focus_request_serial = focus_request_serial >= 2147483647 ? focus_request_serial : focus_request_serial + 1
    }
    function focus_item(n) {
        if (n === 1)
            name_field.focus_input()
        else if (n === 2)
            voice_id_field.focus_input()
        else if (n === 3)
            language_scope.forceActiveFocus(Qt.OtherFocusReason)
        else if (n === 4)
            reference_field.focus_input()
        else if (n >= 5 && n <= 7 && doubao)
            request_focus(n)
        else if (n === 8 && can_submit)
            train_button.forceActiveFocus(Qt.OtherFocusReason)
        else if (n === 9 && doubao && query_enabled)
            request_focus(9)
        else if (n === 10 && !busy)
            library_button.forceActiveFocus(Qt.OtherFocusReason)
        else
            focus_default()
    }
    function handle_tab(shift) {
        if (busy || session_active)
            focus_default()
        else
            focus_item(VoiceTrainingFocus.tab(focus_slot, shift, doubao, can_submit))
    }
    // Records the slot that took the focus and scrolls a form element fully into view.
    function took_focus(slot, item) {
        focus_slot = slot
        if (!item || slot < 1 || slot > 7)
            return
        const flick = form_scroll.contentItem
        const y = item.mapToItem(form_column, 0, 0).y
        const view = form_scroll.height
        if (y < flick.contentY)
            flick.contentY = y
        else if (y + item.height > flick.contentY + view)
            flick.contentY = Math.max(y + item.height - view, 0)
    }

    objectName: "VoiceTrainingPage"
    stacking: 14
    scrim_shown: false
    initial_focus: close_button
    // A change of service rebuilds the form (Doubao's stops come or go): it starts again from its
    // top with the focus on the page, so none stays on a hidden stop or a moved one.
    function reset_view() {
        focus_slot = 0
        form_scroll.contentItem.contentY = 0
        focus_default()
    }
    onDoubaoChanged: reset_view()

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        MouseArea {
            anchors.fill: parent
            onClicked: training.close_requested()
        }
    }

    Rectangle {
        id: card
        objectName: "training_card"
        x: (training.width - training.card_width) / 2
        y: (training.height - training.card_height) / 2
        width: training.card_width
        height: training.card_height
        radius: 16
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border

        MouseArea { anchors.fill: parent }

        FocusScope {
            anchors.fill: parent
            focus: true
            Keys.onPressed: (event) => {
                if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab)
                    return
                event.accepted = true
                training.handle_tab(event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) !== 0)
            }

            ColumnLayout {
                x: 24
                y: 24
                width: card.width - 48
                height: card.height - 48
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        objectName: "training_title"
                        Layout.fillWidth: true
                        text: training.doubao ? UiText.pick("豆包 · 创建音色", "Doubao · Create voice")
                                          : UiText.pick("千问 · 创建音色", "Qwen · Create voice")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 20
                        font.weight: 600
                        color: Theme.text
                    }
                    Button {
                        id: close_button
                        objectName: "training_close"
                        Layout.minimumWidth: 36
                        Layout.preferredWidth: 36
                        Layout.fillWidth: false
                        Layout.preferredHeight: 36
                        icon: "close"
                        activeFocusOnTab: false
                        accessible_label: UiText.pick("返回参考音频", "Return to reference audio")
                        onActiveFocusChanged: if (activeFocus) training.took_focus(0, null)
                        onClicked: training.close_requested()
                    }
                }

                Toolkit.ScrollView {
                    id: form_scroll
                    objectName: "training_form"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    contentWidth: availableWidth
                    Toolkit.ScrollBar.horizontal.policy: Toolkit.ScrollBar.AlwaysOff
                    // In sight while there is more of the form; the program's own bar stands in
                    // where the toolkit's bars are off.
                    Toolkit.ScrollBar.vertical.policy: PlatformInfo.windows_platform || !overflows
                                                       ? Toolkit.ScrollBar.AlwaysOff : Toolkit.ScrollBar.AlwaysOn
                    readonly property bool overflows: contentHeight > availableHeight

                    ColumnLayout {
                        id: form_column
                        width: training.form_width - 16
                        spacing: 8

                        // A notch moves the form one step, as the window's other pages do.
                        WheelStep { view: form_scroll.contentItem as Flickable }

                        ParagraphText {
                            objectName: "provider_notice"
                            Layout.fillWidth: true
                            Layout.preferredHeight: preferred_height
                            wrap: Text.WordWrap
                            font_size: 12
                            color: Theme.text_muted
                            text: training.doubao
                                  ? UiText.pick("参考音频将上传到豆包。预付费需已有槽位；后付费名称独立创建。训练和试听可能计费，首次正式使用后音色固定。",
                                                "Reference audio will be uploaded to Doubao. Prepaid requires an existing slot; postpaid uses a separate custom name. Training and previews may incur charges. The voice is fixed after first formal use.")
                                  : UiText.pick("参考音频将上传到当前千问地域和业务空间，绑定实时翻译模型。创建服务可能计费；不会自动切换当前音色。",
                                                "Reference audio will be uploaded to your Qwen region and workspace, bound to the live translation model. Creation may incur charges. Your selected voice will not change automatically.")
                        }
                        Text {
                            text: UiText.pick("显示名称（必填）", "Display name (required)")
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            color: Theme.text
                        }
                        TextField {
                            id: name_field
                            objectName: "display_name_field"
                            Layout.preferredWidth: training.field_width
                            text: training.voices.voice_form_display_name
                            accessible_label: UiText.pick("显示名称", "Display name")
                            placeholder: UiText.pick("我的声音", "My voice")
                            read_only: !training.form_enabled
                            error_text: training.code === 13 ? VoicePageTexts.creation(13, UiText.english) : ""
                            intercept_tab: true
                            onEdited: (value) => training.voices_controller.edit_display_name(value)
                            onTab_pressed: (shift) => training.handle_tab(shift)
                            onHas_focusChanged: if (has_focus) training.took_focus(1, name_field)
                        }
                        Text {
                            objectName: "voice_id_label"
                            Layout.fillWidth: true
                            text: !training.doubao ? UiText.pick("千问名称前缀（1–16 位英文字母、数字或下划线）",
                                                             "Qwen name prefix (1–16 ASCII letters, digits or underscores)")
                                  : training.voices.voice_query_postpaid ? UiText.pick("豆包自定义名称", "Doubao custom name")
                                  : UiText.pick("豆包槽位 ID", "Doubao slot ID")
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font.pixelSize: 14
                            color: Theme.text
                        }
                        TextField {
                            id: voice_id_field
                            objectName: "voice_id_field"
                            Layout.preferredWidth: training.field_width
                            text: training.voices.voice_form_voice_name
                            accessible_label: UiText.pick("创建音色 ID", "Voice creation ID")
                            placeholder: training.doubao && !training.voices.voice_query_postpaid ? "S_…" : "VokariVoice01"
                            select_all_on_focus: true
                            read_only: !training.form_enabled
                            error_text: training.code === 14 || training.code === 15 ? VoicePageTexts.creation(training.code, UiText.english) : ""
                            intercept_tab: true
                            onEdited: (value) => {
                                training.voices_controller.edit_voice_name(value)
                                training.form_changed()
                            }
                            onTab_pressed: (shift) => training.handle_tab(shift)
                            onHas_focusChanged: if (has_focus) training.took_focus(2, voice_id_field)
                        }
                        FocusScope {
                            id: language_scope
                            objectName: "language_row"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 36
                            activeFocusOnTab: false
                            onActiveFocusChanged: if (activeFocus) training.took_focus(3, language_scope)
                            Keys.onPressed: (event) => {
                                if (training.busy)
                                    return
                                if (event.key === Qt.Key_Left)
                                    training.voices_controller.choose_english_audio(false)
                                else if (event.key === Qt.Key_Right)
                                    training.voices_controller.choose_english_audio(true)
                                else if (event.key === Qt.Key_Space)
                                    training.voices_controller.choose_english_audio(!training.voices.voice_form_english)
                                else
                                    return
                                event.accepted = true
                            }

                            Rectangle {
                                x: language_switch.x - 3
                                y: -3
                                width: language_switch.width + 6
                                height: 42
                                radius: 12
                                color: "transparent"
                                border.width: language_scope.activeFocus ? 3 : 0
                                border.color: Theme.focus_ring
                            }
                            ToggleSwitch {
                                id: language_switch
                                objectName: "language_switch"
                                x: (language_scope.width - width) / 2
                                // The two options share the form's row.
                                option_width: (training.form_width - 16 - spacing) * 0.5
                                off_label: UiText.pick("参考音频：中文", "Audio: Chinese")
                                on_label: UiText.pick("参考音频：英文", "Audio: English")
                                checked: training.voices.voice_form_english
                                onToggled: (value) => {
                                    // A click gives the row the keyboard too, so Tab goes on from here.
                                    language_scope.forceActiveFocus()
                                    if (training.busy)
                                        return
                                    training.voices_controller.choose_english_audio(value)
                                    training.form_changed()
                                }
                            }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: UiText.pick("参考文本（可选，必须与录音一致，最多 2000 字符）",
                                              "Reference text (optional, matches the recording, up to 2000 characters)")
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font.pixelSize: 14
                            color: Theme.text
                        }
                        TextField {
                            id: reference_field
                            objectName: "reference_text_field"
                            Layout.preferredWidth: training.field_width
                            multi_line: true
                            text: training.voices.voice_form_reference_text
                            accessible_label: UiText.pick("参考文本", "Reference text")
                            read_only: !training.form_enabled
                            error_text: training.code === 16 ? VoicePageTexts.creation(16, UiText.english) : ""
                            intercept_tab: true
                            onEdited: (value) => training.voices_controller.edit_reference_text(value)
                            onTab_pressed: (shift) => training.handle_tab(shift)
                            onHas_focusChanged: if (has_focus) training.took_focus(4, reference_field)
                        }
                        ParagraphText {
                            Layout.fillWidth: true
                            Layout.preferredHeight: preferred_height
                            wrap: Text.WordWrap
                            font_size: 12
                            color: Theme.text_muted
                            text: UiText.pick("这是录音内容的逐字稿，可修改或清空；留空不会阻止提交。填写时须与音频一致。",
                                              "This is the recording transcript. You can edit or clear it; empty text does not block submission. Provided text must match the audio.")
                        }
                        // Hidden blocks take no room; the choices they show live in the window.
                        DoubaoTrainingBlocks {
                            id: doubao_blocks
                            objectName: "doubao_blocks"
                            Layout.fillWidth: true
                            visible: training.doubao
                            page: training
                            voices: training.voices
                            voices_controller: training.voices_controller
                        }
                    }
                }

                // Stands in for the toolkit's bar where the window-wide policy turns it off. It lies
                // over the form's right edge, out of the column: a cell of the column would take a
                // gap of its own and size the bar to the cell, leaving only its top arrow.
                Loader {
                    objectName: "form_scroll_bar"
                    parent: form_scroll
                    active: PlatformInfo.windows_platform && form_scroll.overflows
                    x: form_scroll.width - 15
                    y: 0
                    width: 15
                    height: form_scroll.height
                    sourceComponent: PageScrollBar {
                        page_height: form_scroll.availableHeight
                        scroll_range: Math.max(0, form_scroll.contentHeight - form_scroll.availableHeight)
                        viewport_y: -form_scroll.contentItem.contentY
                        onViewport_yChanged: form_scroll.contentItem.contentY = -viewport_y
                    }
                }
                RowLayout {
                    objectName: "training_busy_row"
                    visible: training.busy
                    spacing: 8
                    BusyIndicator { compact: true; color: Theme.text_muted }
                    Text {
                        text: UiText.pick("正在请求服务，请稍候…", "Contacting the service…")
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        color: Theme.text_muted
                    }
                }
                ParagraphText {
                    objectName: "training_state"
                    visible: training.result >= 1 && !training.busy
                    Layout.fillWidth: true
                    Layout.preferredHeight: visible ? preferred_height : 0
                    wrap: Text.WordWrap
                    font_size: 12
                    color: Theme.text_muted
                    text: VoicePageTexts.training_state(training.result, UiText.english)
                }
                ParagraphText {
                    id: message_line
                    objectName: "training_status"
                    visible: training.code > 0 || (training.code === 0 && training.voices.voice_creation_status !== "")
                    Layout.fillWidth: true
                    Layout.preferredHeight: visible ? preferred_height : 0
                    wrap: Text.WordWrap
                    font_size: 12
                    color: Theme.danger
                    text: {
                        const own = VoicePageTexts.creation(training.code, UiText.english)
                        const status = training.voices.voice_creation_status
                        if (status === "")
                            return own
                        const shown = RuntimeTextBridge.translate(status, RuntimeTextBridge.revision)
                        return own === "" && training.code === 0 ? shown : own + " · " + shown
                    }
                }
                ParagraphText {
                    objectName: "train_blocked_reason"
                    visible: training.submit_blocked_text !== ""
                    Layout.fillWidth: true
                    Layout.preferredHeight: visible ? preferred_height : 0
                    wrap: Text.WordWrap
                    font_size: 12
                    color: Theme.text_muted
                    text: training.submit_blocked_text
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Button {
                        id: train_button
                        objectName: "train_button"
                        Layout.preferredHeight: 36
                        kind: "primary"
                        font_size: 14
                        activeFocusOnTab: false
                        enabled: training.can_submit
                        text: training.code === 4 ? UiText.pick("重试保存", "Retry saving") : UiText.pick("上传并创建音色", "Upload and create voice")
                        onActiveFocusChanged: if (activeFocus) training.took_focus(8, null)
                        onClicked: training.train()
                    }
                    Button {
                        id: query_button
                        objectName: "training_query_button"
                        Layout.preferredHeight: 36
                        visible: training.doubao
                        kind: "secondary"
                        font_size: 14
                        activeFocusOnTab: false
                        enabled: training.query_enabled
                        text: UiText.pick("查询训练状态", "Query training status")
                        onActiveFocusChanged: if (activeFocus) training.took_focus(9, null)
                        onClicked: training.query_training_status()
                        Connections {
                            target: training
                            function onFocus_request_serialChanged() {
                                if (training.focus_request_slot === 9 && training.doubao)
                                    query_button.forceActiveFocus(Qt.OtherFocusReason)
                            }
                        }
                    }
                    Button {
                        id: library_button
                        objectName: "library_button"
                        Layout.preferredHeight: 36
                        kind: "secondary"
                        font_size: 14
                        activeFocusOnTab: false
                        enabled: !training.busy
                        text: UiText.pick("查看音色库", "View voice library")
                        onActiveFocusChanged: if (activeFocus) training.took_focus(10, null)
                        onClicked: training.open_library()
                    }
                }
            }
        }
    }
}
