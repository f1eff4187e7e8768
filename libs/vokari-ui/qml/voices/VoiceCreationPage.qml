import QtQuick
import QtQuick.Controls.Basic as Toolkit
import QtQuick.Dialogs
import QtQuick.Layouts
import Vokari.Ui

// The reference audio of a new voice: guidance and reading script, recording from the
// microphone (level, time, 60 s at most) or importing a WAV file, preview, the check messages,
// and the way on to the training page (with or without a clip: without one it shows the status of
// earlier creations). Leaving, by the close button, a click beside the card or Escape, closes it
// at once and the application drops the take: its notes say so. Its popup stands below the
// training page's; it opens on its close button, and Escape runs the window's order.
ModalPopup {
    id: page

    required property VoicesState voices
    required property bool session_active
    required property bool microphone_ready
    // The training page above this one is open.
    required property bool training_open

    signal close_requested()
    signal toggle_recording()
    signal toggle_preview()
    signal import_file(url file)
    signal copy_script(string text)
    signal continue_to_training()

    readonly property bool doubao: voices.voice_pages_doubao
    readonly property bool recording: voices.reference_capture_open
    readonly property bool processing: voices.reference_job_pending
    readonly property bool has_clip: voices.reference_clip_held
    readonly property real card_width: Math.min(width - 48, 680)
    readonly property real card_height: Math.min(height - 48, 580)
    readonly property color muted: Theme.text_muted

    // The system's file dialog, filtered to WAV; the chosen file goes to the application, which
    // checks it. Closing the page closes the dialog and drops its choice.
    function choose_file() {
        if (!choose_enabled)
            return
        // The window's overlay, which holds this page's popup.
        const frame = page.dialog_popup && page.dialog_popup.contentItem ? page.dialog_popup.contentItem.parent : null
        const overlay = frame ? frame.parent : null
        const before = []
        for (let i = 0; overlay && i < overlay.children.length; ++i)
            before.push(overlay.children[i])
        file_dialog.open()
        // Where the platform has no dialog, Qt's own stands in the window's overlay under every
        // popup of the window's layers: it is raised above this page.
        for (let i = 0; overlay && i < overlay.children.length; ++i) {
            const item = overlay.children[i]
            if (before.indexOf(item) < 0)
                item.z = page.stacking + 1
        }
    }
    function take_chosen_file(file) {
        page.import_file(file)
    }
    FileDialog {
        id: file_dialog
        objectName: "file_dialog"
        fileMode: FileDialog.OpenFile
        nameFilters: ["PCM16 mono WAV (*.wav)"]
        onAccepted: page.take_chosen_file(selectedFile)
    }
    readonly property bool previewing: voices.reference_previewing
    readonly property bool choose_enabled: !session_active && !processing && !recording && !previewing
    readonly property bool record_enabled: !session_active && !processing && !previewing && (recording || microphone_ready)
    readonly property bool preview_enabled: !session_active && has_clip && !processing && !recording
    readonly property bool continue_enabled: !processing && !recording && !previewing && !voices.voice_creation_busy
                                             && !session_active
    // Once the training page has been opened and closed again, the focus comes back here.
    property bool continued_once: false
    readonly property bool came_back: continued_once && !training_open
    onCame_backChanged: if (came_back && continue_enabled) continue_button.forceActiveFocus(Qt.OtherFocusReason)
    onTraining_openChanged: if (training_open) continued_once = true

    // Tab and Shift+Tab among the card's buttons, skipping the disabled ones: 0 return, 1 choose,
    // 2 record, 3 preview, 4 continue, 5 copy.
    function tab_target(i, backward) {
        const F = choose_enabled, R = record_enabled, P = preview_enabled, N = continue_enabled
        if (!backward) {
            if (i === 0) return 5
            if (i === 5) return F ? 1 : 0
            if (i <= 1 && R) return 2
            if (i <= 2 && P) return 3
            if (i <= 3 && N) return 4
            return 0
        }
        if (i === 1) return 5
        if (i === 5) return 0
        if (i === 0 && N) return 4
        if ((i === 0 || i === 4) && P) return 3
        if ((i === 0 || i === 3 || i === 4) && R) return 2
        if (F) return 1
        return 0
    }
    function tab_from(i, backward) {
        const buttons = [close_button, choose_button, record_button, preview_button, continue_button, copy_button]
        buttons[tab_target(i, backward)].forceActiveFocus(Qt.TabFocusReason)
    }

    objectName: "VoiceCreationPage"
    stacking: 13
    covered: training_open
    scrim_shown: false
    initial_focus: close_button

    Rectangle {
        anchors.fill: parent
        color: Theme.scrim
        MouseArea {
            objectName: "creation_backdrop"
            anchors.fill: parent
            onClicked: page.close_requested()
        }
    }

    Rectangle {
        id: card
        objectName: "creation_card"
        x: (page.width - page.card_width) / 2
        y: (page.height - page.card_height) / 2
        width: page.card_width
        height: page.card_height
        radius: 16
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border

        MouseArea { anchors.fill: parent }

        ColumnLayout {
            x: 24
            y: 24
            width: card.width - 48
            height: card.height - 48
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "creation_title"
                    Layout.fillWidth: true
                    text: page.doubao ? UiText.pick("豆包 · 参考音频", "Doubao · Reference audio")
                                      : UiText.pick("千问 · 参考音频", "Qwen · Reference audio")
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: 600
                    color: Theme.text
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Button {
                    id: close_button
                    objectName: "view_library_button"
                    Layout.minimumWidth: 36
                    Layout.preferredWidth: 36
                    Layout.fillWidth: false
                    Layout.preferredHeight: 36
                    kind: "ghost"
                    icon: "close"
                    accessible_label: UiText.pick("返回音色库", "Return to voice library")
                    intercept_tab: true
                    onTab_pressed: (backward) => page.tab_from(0, backward)
                    onClicked: page.close_requested()
                }
            }

            Toolkit.ScrollView {
                id: body
                objectName: "creation_body"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 50
                clip: true
                contentWidth: availableWidth
                Toolkit.ScrollBar.horizontal.policy: Toolkit.ScrollBar.AlwaysOff
                // The toolkit's bar stays in sight while there is more to read, the program's own
                // stands in where the toolkit's bars are off.
                Toolkit.ScrollBar.vertical.policy: PlatformInfo.windows_platform || !overflows ? Toolkit.ScrollBar.AlwaysOff
                                                                                               : Toolkit.ScrollBar.AlwaysOn
                readonly property bool overflows: contentHeight > availableHeight

                ColumnLayout {
                    width: body.availableWidth - 16
                    spacing: 12

                    // A notch moves the form one step, as the window's other pages do.
                    WheelStep { view: body.contentItem as Flickable }

                    ParagraphText {
                        objectName: "recording_advice"
                        Layout.fillWidth: true
                        Layout.preferredHeight: preferred_height
                        wrap: Text.WordWrap
                        font_size: 14
                        color: Theme.text
                        text: page.doubao
                              ? UiText.pick("推荐录制 14–30 秒，单人单轨、清晰低噪声，语气自然稳定。中英混用时，样本可包含两种语言。此为质量建议，较长样本可能被服务截断。",
                                            "Record 14–30 seconds with one speaker, one track, clear speech, low noise and a natural, steady tone. For mixed Chinese and English, include both languages. This is a quality recommendation; the service may truncate longer samples.")
                              : UiText.pick("推荐录制 10–20 秒，最长 60 秒。至少连续清晰讲话 3 秒，停顿不超过 2 秒；避免杂音、音乐、其他人声和唱歌。",
                                            "Record 10–20 seconds, up to 60 seconds. Speak clearly for at least 3 seconds continuously, with pauses no longer than 2 seconds. Avoid noise, music, other voices and singing.")
                    }
                    ParagraphText {
                        objectName: "format_advice"
                        Layout.fillWidth: true
                        Layout.preferredHeight: preferred_height
                        wrap: Text.WordWrap
                        font_size: 12
                        color: page.muted
                        text: page.doubao
                              ? UiText.pick("本应用选择单声道、16 位 PCM WAV，文件小于 10 MB；应用内录制为 24 kHz，最长 60 秒。",
                                            "This app accepts mono, 16-bit PCM WAV files smaller than 10 MB. In-app recording uses 24 kHz and lasts up to 60 seconds.")
                              : UiText.pick("请选择单声道、16 位 PCM WAV，采样率至少 24 kHz，编码后的 Data URI 小于 10 MB。应用内录制为 24 kHz。",
                                            "Choose a mono, 16-bit PCM WAV with a sample rate of at least 24 kHz and an encoded Data URI smaller than 10 MB. In-app recording uses 24 kHz.")
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            text: UiText.pick("朗读示例（非官方指定文案）", "Reading example (not an official script)")
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.weight: 500
                            color: Theme.text
                            verticalAlignment: Text.AlignVCenter
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Button {
                            id: copy_button
                            objectName: "copy_script_button"
                            Layout.preferredWidth: 150
                            Layout.fillWidth: false
                            Layout.preferredHeight: 30
                            kind: "secondary"
                            icon: "copy"
                            text: UiText.pick("复制朗读文本", "Copy reading text")
                            intercept_tab: true
                            onTab_pressed: (backward) => page.tab_from(5, backward)
                            onClicked: page.copy_script(page.voices.reference_script_text)
                        }
                    }
                    ParagraphText {
                        objectName: "reading_script"
                        Layout.fillWidth: true
                        Layout.preferredHeight: preferred_height
                        wrap: Text.WordWrap
                        font_size: 14
                        color: page.muted
                        text: page.voices.reference_script_text
                    }
                    Repeater {
                        // The prefill note, then the closing notes on the script and on whose
                        // voice it is and where the audio is handled.
                        model: [
                            UiText.pick("创建页会默认填入这段朗读文本。若音频内容不同，请修改为实际内容或留空；参考文本可选。",
                                        "The creation form starts with this reading text. Edit it to match your audio or leave it empty; reference text is optional."),
                            UiText.pick("也可使用自己的文案。提交时选择与音频相符的语言；填写参考文本时，必须与实际朗读一致。时长以实际音频为准。",
                                        "You can also use your own script. Choose the language matching your audio when submitting. Any reference text must match what was actually read. Duration is based on the audio itself."),
                            UiText.pick("请使用本人或已获授权的声音。选择文件、录制和原音试听均在本机处理，关闭此页会释放参考音频。",
                                        "Use your own voice or a voice you have permission to use. File selection, recording and original-audio preview are processed locally. Closing this page releases the reference audio.")
                        ]
                        delegate: ParagraphText {
                            required property int index
                            required property string modelData
                            objectName: index === 0 ? "prefill_note" : "closing_note_" + index
                            Layout.fillWidth: true
                            Layout.preferredHeight: preferred_height
                            wrap: Text.WordWrap
                            font_size: 12
                            color: page.muted
                            text: modelData
                        }
                    }
                }
            }

            // Stands in for the body's bar where the toolkit's bars are off. It lies over the
            // body's right edge, out of the column: a cell of the column would take a gap of its
            // own and size the bar to the cell, leaving only its top arrow.
            Loader {
                objectName: "card_scroll_bar"
                parent: body
                active: PlatformInfo.windows_platform && body.overflows
                x: body.width - 15
                y: 0
                width: 15
                height: body.height
                sourceComponent: PageScrollBar {
                    page_height: body.availableHeight
                    scroll_range: Math.max(0, body.contentHeight - body.availableHeight)
                    viewport_y: -body.contentItem.contentY
                    onViewport_yChanged: body.contentItem.contentY = -viewport_y
                }
            }

            ReferenceStatusRows {
                Layout.fillWidth: true
                voices: page.voices
                microphone_ready: page.microphone_ready
                session_active: page.session_active
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                spacing: 8
                Button {
                    id: choose_button
                    objectName: "import_button"
                    Layout.fillWidth: true
                    // Equal thirds, whatever the labels' lengths.
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 80
                    Layout.preferredHeight: 36
                    kind: "secondary"
                    font_size: 14
                    enabled: page.choose_enabled
                    text: UiText.pick("选择 WAV 文件", "Choose WAV file")
                    intercept_tab: true
                    onTab_pressed: (backward) => page.tab_from(1, backward)
                    onClicked: page.choose_file()
                }
                Button {
                    id: record_button
                    objectName: "record_button"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 80
                    Layout.preferredHeight: 36
                    kind: "secondary"
                    font_size: 14
                    enabled: page.record_enabled
                    text: page.recording ? UiText.pick("停止录制", "Stop recording")
                                         : page.has_clip ? UiText.pick("重新录制", "Record again")
                                                         : UiText.pick("开始录制", "Start recording")
                    intercept_tab: true
                    onTab_pressed: (backward) => page.tab_from(2, backward)
                    onClicked: page.toggle_recording()
                }
                Button {
                    id: preview_button
                    objectName: "preview_button"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.minimumWidth: 80
                    Layout.preferredHeight: 36
                    kind: "secondary"
                    font_size: 14
                    enabled: page.preview_enabled
                    text: page.voices.reference_previewing ? UiText.pick("停止试听", "Stop preview")
                                                           : UiText.pick("原音试听", "Preview original")
                    intercept_tab: true
                    onTab_pressed: (backward) => page.tab_from(3, backward)
                    onClicked: page.toggle_preview()
                }
            }

            Button {
                id: continue_button
                objectName: "continue_button"
                Layout.fillWidth: true
                Layout.minimumWidth: 80
                Layout.preferredHeight: 36
                kind: "primary"
                font_size: 14
                enabled: page.continue_enabled
                // Without a clip it leads to the status of earlier creations.
                text: page.has_clip ? UiText.pick("继续创建音色", "Continue to create voice")
                                    : UiText.pick("创建与训练状态", "Creation and training status")
                intercept_tab: true
                onTab_pressed: (backward) => page.tab_from(4, backward)
                onClicked: page.continue_to_training()
            }
        }
    }
}
