import QtQuick
import Vokari.Ui

// The history view without any session: a clock, a title, where captions go, and a button that
// takes the user to meeting translation.
Rectangle {
    id: root
    objectName: "HistoryEmptyState"

    // Switches to the meeting translation; null before a host hands it in.
    required property SessionController session_controller
    property bool focused: key_handler.activeFocus

    readonly property real column_width: Math.min(width - 64, 360)
    readonly property string button_label: UiText.pick("开始会议翻译", "Start meeting translation")
    readonly property real button_width: label_measure.width + 60

    color: Theme.window_background

    function start_meeting() {
        if (session_controller)
            session_controller.choose_mode(WindowEnums.Meeting)
    }

    TextMetrics {
        id: label_measure
        font.pixelSize: 14
        font.weight: 500
        text: root.button_label
    }

    Column {
        objectName: "content_column"
        x: (root.width - root.column_width) / 2
        y: 96
        width: root.column_width

        Item {
            width: parent.width
            height: 40
            VectorPath {
                objectName: "clock_icon"
                x: (parent.width - 28) / 2
                y: 0
                width: 28
                height: 28
                view_size: Qt.size(24, 24)
                stroke_width: 1.6
                stroke_color: Theme.text_muted
                path: "M12 3 Q15.728 3 18.364 5.636 Q21 8.272 21 12 Q21 15.728 18.364 18.364 Q15.728 21 12 21 Q8.272 21 5.636 18.364 Q3 15.728 3 12 Q3 8.272 5.636 5.636 Q8.272 3 12 3 M12 7 L12 12 L15 14"
            }
        }
        ParagraphText {
            objectName: "title"
            width: parent.width
            height: 19.2
            text: UiText.pick("还没有会话记录", "No sessions yet")
            font_size: 16
            font_weight: 600
            line_height: 19.2
            // The Chinese face is taller than the 19.2 px line: its lower edge draws over the gap
            // below instead of being cut.
            overflow: Text.ElideRight
            color: Theme.text
            horizontal_alignment: Text.AlignHCenter
        }
        Item { width: 1; height: 8 }
        ParagraphText {
            objectName: "sentence"
            width: parent.width
            height: preferred_height
            text: UiText.pick("每次会议翻译结束后，字幕会自动保存在这里，可以搜索和导出。",
                              "Captions are saved after each meeting translation session. Search and export them here.")
            font_size: 14
            wrap: Text.WordWrap
            color: Theme.text_muted
            horizontal_alignment: Text.AlignHCenter
        }
        Item { width: 1; height: 16 }
        Item {
            width: parent.width
            height: 39
            Item {
                id: button
                objectName: "start_button"
                x: (parent.width - root.button_width) / 2
                width: root.button_width
                height: 39
                Accessible.role: Accessible.Button
                Accessible.name: root.button_label
                Accessible.onPressAction: root.start_meeting()

                Rectangle {
                    objectName: "face"
                    width: parent.width
                    height: 39
                    radius: 8
                    border.width: 1
                    border.color: Theme.border
                    color: touch.containsMouse ? (Theme.surface_alt) : (Theme.input_background)
                }
                Rectangle {
                    objectName: "focus_ring"
                    x: -3
                    y: -3
                    width: parent.width + 6
                    height: 45
                    radius: 12
                    color: "transparent"
                    border.width: 3
                    border.color: Theme.focus_ring
                    visible: root.focused && FocusRings.keyboard
                }
                StartButtonContent {
                    icon_name: "wave"
                    label: root.button_label
                    button_width: root.button_width
                }
                MouseArea {
                    id: touch
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.start_meeting()
                }
                Item {
                    id: key_handler
                    objectName: "key_handler"
                    width: 0
                    height: 39
                    activeFocusOnTab: true
                    Keys.onPressed: (event) => Activation.handle(event, root.start_meeting)
                }
            }
        }
    }
}
