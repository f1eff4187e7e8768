import QtQuick
import QtQuick.Controls.Basic as Toolkit
import QtQuick.Layouts
import Vokari.Ui

// The reference audio of a new voice: guidance and reading script, recording from the
// microphone (level, time, 60 s at most) or importing a WAV file, preview, the check messages,
// and the way on to the training page. A take is never dropped without asking: the backdrop does
// nothing while a clip is held or a recording runs, and leaving asks first. Its popup stands
// below the training page's; it opens on its close button, and Escape runs the window's order.
ModalPopup {
    id: page

    required property VoicesState voices
    required property bool session_active
    required property bool microphone_ready

    signal close_requested()
    signal toggle_recording()
    signal toggle_preview()
    signal import_file(string path)
    signal clear_take()
    signal copy_script(string text)
    signal continue_to_training()

    readonly property bool doubao: voices.voice_pages_doubao
    readonly property bool recording: voices.reference_capture_open
    readonly property bool processing: voices.reference_job_pending
    readonly property bool has_clip: voices.reference_clip_held
    readonly property bool actions_enabled: !session_active && !processing
    readonly property bool take_at_risk: recording || has_clip
    readonly property real card_width: Math.min(width - 48, 680)
    readonly property real card_height: Math.min(height - 48, 580)
    property bool picking_file: false
    function request_close() {
        if (take_at_risk)
            voices.reference_leave_asked = true
        else
            close_requested()
    }

    objectName: "VoiceCreationPage"
    stacking: 13
    scrim_shown: false
    initial_focus: close_button
    Component.onCompleted: voices.reference_leave_asked = false

    Rectangle {
        anchors.fill: parent
        color: Theme.dark_mode ? "#99000000" : "#61111111"
        MouseArea {
            objectName: "creation_backdrop"
            anchors.fill: parent
            // A click beside the card closes it only while there is no take to lose.
            onClicked: if (!page.take_at_risk) page.close_requested()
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
        color: Theme.dark_mode ? "#FF2A2A2A" : "#FFFFFFFF"
        border.width: 1
        border.color: Theme.border

        MouseArea { anchors.fill: parent }

        ColumnLayout {
            x: 24
            y: 20
            width: card.width - 48
            height: card.height - 40
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    objectName: "creation_title"
                    Layout.fillWidth: true
                    text: page.doubao ? UiText.pick("豆包 · 准备参考音频", "Doubao · Prepare reference audio")
                                      : UiText.pick("千问 · 准备参考音频", "Qwen · Prepare reference audio")
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: 600
                    color: Theme.text
                    elide: Text.ElideRight
                }
                Button {
                    id: close_button
                    objectName: "view_library_button"
                    Layout.preferredWidth: 150
                    Layout.fillWidth: false
                    Layout.preferredHeight: 36
                    kind: "secondary"
                    font_size: 14
                    text: UiText.pick("查看音色库", "View voice library")
                    onClicked: page.request_close()
                }
            }

            Toolkit.ScrollView {
                objectName: "creation_body"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 60
                clip: true
                contentWidth: availableWidth
                Toolkit.ScrollBar.horizontal.policy: Toolkit.ScrollBar.AlwaysOff

                ColumnLayout {
                    width: card.width - 48 - 16
                    spacing: 8

                    ParagraphText {
                        objectName: "recording_advice"
                        Layout.fillWidth: true
                        Layout.preferredHeight: preferred_height
                        wrap: Text.WordWrap
                        font_size: 13
                        color: Theme.text_muted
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
                        font_size: 13
                        color: Theme.text_muted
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
                            font.pixelSize: 13
                            font.weight: 500
                            color: Theme.text
                        }
                        Button {
                            objectName: "copy_script_button"
                            Layout.preferredWidth: 90
                            Layout.fillWidth: false
                            Layout.preferredHeight: 30
                            kind: "ghost"
                            icon: "copy"
                            text: UiText.pick("复制", "Copy")
                            onClicked: page.copy_script(page.voices.reference_script_text)
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: script.preferred_height + 20
                        radius: 8
                        color: Theme.background_sunken
                        ParagraphText {
                            id: script
                            objectName: "reading_script"
                            x: 10
                            y: 10
                            width: parent.width - 20
                            height: preferred_height
                            wrap: Text.WordWrap
                            font_size: 14
                            text: page.voices.reference_script_text
                        }
                    }
                    ParagraphText {
                        Layout.fillWidth: true
                        Layout.preferredHeight: preferred_height
                        wrap: Text.WordWrap
                        font_size: 12
                        color: Theme.text_muted
                        text: UiText.pick("创建页会默认填入这段朗读文本。若音频内容不同，请修改为实际内容或留空；参考文本可选。",
                                          "The creation form starts with this reading text. Edit it to match your audio or leave it empty; reference text is optional.")
                    }
                }
            }

            ReferenceStatusRows {
                Layout.fillWidth: true
                voices: page.voices
                microphone_ready: page.microphone_ready
            }

            ReferenceImportRow {
                Layout.fillWidth: true
                enabled: page.actions_enabled && !page.recording && !page.voices.reference_previewing
                onChoose_file: page.picking_file = true
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Button {
                    objectName: "record_button"
                    Layout.preferredHeight: 36
                    kind: page.recording ? "danger" : "secondary"
                    font_size: 14
                    enabled: !page.session_active && !page.processing && !page.voices.reference_previewing
                    text: page.recording ? UiText.pick("停止录音", "Stop recording")
                                         : page.has_clip ? UiText.pick("重新录制", "Record again")
                                                         : UiText.pick("开始录音", "Start recording")
                    onClicked: page.toggle_recording()
                }
                Button {
                    objectName: "preview_button"
                    Layout.preferredHeight: 36
                    kind: "secondary"
                    font_size: 14
                    icon: page.voices.reference_previewing ? "stop" : "play"
                    enabled: page.has_clip && page.actions_enabled && !page.recording
                    text: page.voices.reference_previewing ? UiText.pick("停止试听", "Stop preview") : UiText.pick("试听", "Preview")
                    onClicked: page.toggle_preview()
                }
                Button {
                    objectName: "clear_button"
                    Layout.preferredHeight: 36
                    kind: "secondary"
                    font_size: 14
                    icon: "trash"
                    enabled: page.has_clip && page.actions_enabled && !page.recording
                    text: UiText.pick("清除", "Clear")
                    onClicked: page.clear_take()
                }
            }

            Button {
                objectName: "continue_button"
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                kind: "primary"
                font_size: 14
                enabled: page.has_clip && page.actions_enabled && !page.recording && !page.voices.voice_creation_busy
                text: UiText.pick("下一步：创建音色", "Next: create the voice")
                onClicked: page.continue_to_training()
            }
        }

        ReferenceFilePicker {
            objectName: "file_picker"
            visible: page.picking_file
            anchors.fill: parent
            onCancelled: page.picking_file = false
            onChosen: (path) => {
                page.picking_file = false
                page.import_file(path)
            }
        }

        ReferenceLeaveConfirm {
            objectName: "leave_confirm"
            visible: page.voices.reference_leave_asked
            anchors.fill: parent
            recording: page.recording
            onStay: page.voices.reference_leave_asked = false
            onLeave: {
                page.voices.reference_leave_asked = false
                page.close_requested()
            }
        }
    }
}
