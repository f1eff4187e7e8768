import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The creation page's state rows, each only while its state holds: the microphone note,
// processing, the running recording with its time and level, the held clip's summary, and the
// check message in red.
ColumnLayout {
    id: rows

    required property VoicesState voices
    required property bool microphone_ready
    // The page's buttons stay disabled while a translation runs: the first row says why.
    property bool session_active: false

    readonly property color muted: Theme.text_muted
    readonly property color strong: Theme.text

    spacing: 12

    ParagraphText {
        objectName: "session_note"
        visible: rows.session_active
        Layout.fillWidth: true
        Layout.preferredHeight: visible ? preferred_height : 0
        wrap: Text.WordWrap
        font_size: 12
        color: rows.muted
        text: UiText.pick("翻译进行中；停止翻译后才能准备参考音频。", "A translation is running. Stop it to prepare reference audio.")
    }
    ParagraphText {
        objectName: "microphone_note"
        visible: !rows.microphone_ready
        Layout.fillWidth: true
        Layout.preferredHeight: visible ? preferred_height : 0
        wrap: Text.WordWrap
        font_size: 12
        color: rows.muted
        text: UiText.pick("请在音频设置中选择可用的物理麦克风，也可直接选择 WAV 文件。",
                          "Select an available physical microphone in audio settings, or choose a WAV file.")
    }
    RowLayout {
        objectName: "processing_row"
        visible: rows.voices.reference_job_pending
        spacing: 8
        BusyIndicator {
            compact: true
            color: rows.muted
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
        }
        Text {
            text: UiText.pick("正在处理参考音频…", "Processing reference audio…")
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: rows.muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    RowLayout {
        objectName: "recording_row"
        visible: rows.voices.reference_capture_open
        spacing: 12
        Text {
            objectName: "recording_time"
            text: UiText.pick("正在录制", "Recording") + " · " + rows.voices.reference_duration_text
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: rows.strong
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            objectName: "recording_level"
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 120
            Layout.preferredHeight: 8
            radius: 4
            color: Theme.border
            // The fill grows from the middle of the track towards both ends.
            Rectangle {
                readonly property real level: Math.min(Math.max(rows.voices.reference_level, 0), 1)
                width: level * 120
                x: (120 - width) / 2
                height: 8
                radius: 4
                color: Theme.accent
            }
        }
    }
    ColumnLayout {
        objectName: "recorded_audio_summary"
        visible: rows.voices.reference_clip_held
        Layout.fillWidth: true
        spacing: 4
        Text {
            objectName: "clip_summary"
            Layout.fillWidth: true
            text: rows.voices.reference_file_name !== "" ? rows.voices.reference_file_name
                                                         : UiText.pick("录制的音频", "Recorded audio")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 14
            color: rows.strong
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "clip_info"
            Layout.fillWidth: true
            text: rows.voices.reference_audio_info_text
            textFormat: Text.PlainText
            clip: true
            font.pixelSize: 12
            color: rows.muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    ParagraphText {
        objectName: "reference_message"
        visible: rows.voices.reference_state > 0
        Layout.fillWidth: true
        Layout.preferredHeight: visible ? preferred_height : 0
        wrap: Text.WordWrap
        font_size: 12
        color: Theme.danger
        text: VoicePageTexts.reference(rows.voices.reference_state, UiText.english)
    }
}
