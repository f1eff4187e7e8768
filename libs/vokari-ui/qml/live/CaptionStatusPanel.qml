import QtQuick
import Vokari.Ui

// What a busy session without captions waits for: audio, the connection, or the first words.
Item {
    id: root
    objectName: "CaptionStatusPanel"

    // The session it waits on, the service being reached and the window's language flag; null
    // before a host hands them in.
    required property SessionState session
    required property HistoryState history
    required property ShellState shell

    readonly property bool connecting: session !== null && session.live_connecting
    readonly property bool preparing: session !== null && session.audio_preparing
    readonly property bool venue: session !== null && session.session_mode === WindowEnums.Venue
    readonly property string service_name: history ? history.active_service_name : ""
    // The host fills the session body with the panel; the column sits centred inside it.
    readonly property real body_width: width
    readonly property real column_width: Math.min(body_width - 64, 696)
    readonly property real inner_width: Math.max(column_width - 64, 0)
    readonly property real status_row_height: connecting ? 18 : 32
    // Two texts pick their language by the window's flag, the rest by the interface language.
    readonly property bool english: shell !== null && shell.english_ui
    readonly property string status_text: preparing ? (english ? "Preparing audio…" : "正在准备音频…")
        : connecting ? (english ? "Connecting to " : "正在连接 ") + service_name
        : UiText.pick("正在聆听", "Listening")
    readonly property string hint_text: connecting
        ? UiText.pick("通常一两秒就好，连上后就开始聆听。", "Usually takes a second or two; listening starts once connected.")
        : venue ? UiText.pick("现场有人开口后，原文和译文会按发言顺序出现在这里。", "When someone speaks, source captions and translations appear in speaking order.")
        : UiText.pick("有人开口后，字幕会按发言顺序出现在这里。", "Captions appear here in speaking order once someone talks.")

    // The column packs its three cells from the top, 8 apart: the row, the status line, the hint.
    Item {
        objectName: "status_column"
        x: (root.body_width - root.column_width) / 2 + 32
        y: 116
        width: root.inner_width
        height: hint_box.y + hint_box.height

        Item {
            objectName: "status_row"
            width: root.inner_width
            height: root.status_row_height
            Loader {
                active: root.connecting
                x: (root.inner_width - 18) / 2
                y: (root.status_row_height - 18) / 2
                sourceComponent: BusyIndicator { objectName: "ConnectingSpinner"; width: 18; height: 18 }
            }
            Loader {
                active: !root.connecting
                x: (root.inner_width - 28) / 2
                y: (root.status_row_height - 28) / 2
                sourceComponent: VectorPath {
                    objectName: "ListeningWaveIcon"
                    width: 28
                    height: 28
                    view_size: Qt.size(24, 24)
                    stroke_width: 1.7
                    stroke_color: Theme.text_muted
                    path: "M4 10 L4 14 M8 7 L8 17 M12 4 L12 20 M16 8 L16 16 M20 10 L20 14"
                }
            }
        }
        ParagraphText {
            id: status_line
            objectName: "status_line"
            y: root.status_row_height + 8
            width: root.inner_width
            height: preferred_height
            text: root.status_text
            font_size: 16
            font_weight: 600
            line_height: 19.2
            horizontal_alignment: Text.AlignHCenter
            color: Theme.text
        }
        Item {
            id: hint_box
            objectName: "hint_box"
            y: status_line.y + status_line.height + 8
            width: root.inner_width
            height: hint.preferred_height
            ParagraphText {
                id: hint
                objectName: "hint"
                width: Math.min(root.inner_width, 360)
                x: (root.inner_width - width) / 2
                height: Math.max(implicitHeight, preferred_height)
                text: root.hint_text
                font_size: 14
                line_height: 21
                wrap: Text.WordWrap
                horizontal_alignment: Text.AlignHCenter
                color: Theme.text_muted
            }
        }
    }
}
