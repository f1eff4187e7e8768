import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// Asked before the creation page closes while a take is held or being recorded.
Rectangle {
    id: box

    required property bool recording

    signal stay()
    signal leave()

    radius: 16
    // Opaque: the page's own texts would show through the question.
    color: Theme.window_background
    onVisibleChanged: if (visible) stay_button.forceActiveFocus(Qt.OtherFocusReason)

    MouseArea { anchors.fill: parent }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 14
        Text {
            Layout.fillWidth: true
            text: box.recording ? UiText.pick("录音还在进行。离开将停止录音并丢弃这段参考音频。", "A recording is running. Leaving stops it and discards this reference audio.")
                                : UiText.pick("离开将丢弃这段参考音频。", "Leaving discards this reference audio.")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: Theme.text
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                id: stay_button
                objectName: "leave_cancel"
                Layout.preferredWidth: 110
                Layout.preferredHeight: 36
                kind: "secondary"
                font_size: 14
                text: UiText.pick("继续编辑", "Keep editing")
                onClicked: box.stay()
            }
            Button {
                objectName: "leave_confirm_button"
                Layout.preferredWidth: 130
                Layout.preferredHeight: 36
                kind: "danger"
                font_size: 14
                text: UiText.pick("丢弃并离开", "Discard and leave")
                onClicked: box.leave()
            }
        }
    }
}
