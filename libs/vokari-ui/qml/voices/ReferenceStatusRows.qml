import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The creation page's state rows: the microphone note, processing, the running recording with
// its level and time, the held clip's summary, and the check message in red.
ColumnLayout {
    id: rows

    required property VoicesState voices
    required property bool microphone_ready

    spacing: 6

    Text {
        objectName: "microphone_note"
        visible: !rows.microphone_ready
        Layout.fillWidth: true
        text: UiText.pick("请先在控制台选择物理麦克风；也可以导入 WAV 文件。", "Select a physical microphone in the console first, or import a WAV file.")
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: Theme.warning_text
    }
    RowLayout {
        objectName: "processing_row"
        visible: rows.voices.reference_job_pending
        spacing: 8
        BusyIndicator { compact: true; color: Theme.text_muted }
        Text {
            text: UiText.pick("正在处理音频…", "Processing audio…")
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.text_muted
        }
    }
    RowLayout {
        objectName: "recording_row"
        visible: rows.voices.reference_capture_open
        Layout.fillWidth: true
        spacing: 10
        Rectangle { width: 10; height: 10; radius: 5; color: Theme.danger }
        Text {
            objectName: "recording_time"
            text: UiText.pick("录音中 ", "Recording ") + rows.voices.reference_duration_text + " / 01:00"
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.text
        }
        LevelMeter {
            objectName: "recording_level"
            Layout.fillWidth: true
            Layout.preferredHeight: 8
            active: true
            level: rows.voices.reference_level
        }
    }
    Text {
        objectName: "clip_summary"
        visible: rows.voices.reference_clip_held
        Layout.fillWidth: true
        text: (rows.voices.reference_file_name !== "" ? rows.voices.reference_file_name + " · "
                                                       : UiText.pick("应用内录音 · ", "In-app recording · "))
              + rows.voices.reference_audio_info_text
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font.pixelSize: 13
        color: Theme.text
    }
    Text {
        objectName: "reference_message"
        visible: rows.voices.reference_state > 0
        Layout.fillWidth: true
        text: VoicePageTexts.reference(rows.voices.reference_state, UiText.english)
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: Theme.danger
    }
}
