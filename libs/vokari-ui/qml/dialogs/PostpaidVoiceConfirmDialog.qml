import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// Asks before the first paid use of a postpaid Doubao voice: the first real synthesis fixes the
// voice to a paid slot and charges for it. Cancel asks to close; confirm asks the application to
// record the approval, and the application closes the dialog once it has. Its popup stands
// below the voice pages'; Escape runs the window's order, which puts this question first.
ModalPopup {
    id: root
    objectName: "PostpaidVoiceConfirmDialog"

    // The voice's description, shown on the first line.
    required property string voice_text
    // A running session: the voice cannot change now, so confirming is off.
    required property bool session_active

    signal cancel()
    signal confirm()

    focus_chain: [buttons.cancel_control, buttons.confirm_control]
    initial_focus: buttons.cancel_control
    stacking: 11

    readonly property real card_width: Math.min(width - 48, 520)

    function focus_cancel() { buttons.focus_cancel() }

    // A press beside the buttons takes the focus off them, to the dialog itself, and closes nothing.
    onBackdrop_clicked: key_scope.forceActiveFocus(Qt.MouseFocusReason)

    Item {
        id: key_scope
        objectName: "key_scope"
    }

    Rectangle {
        id: card
        objectName: "card"
        width: root.card_width
        height: content.implicitHeight + 48
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        radius: 16
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border

        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: card.width - 48
            spacing: 16

            Text {
                objectName: "voice_line"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                text: root.voice_text
                textFormat: Text.PlainText
                font.pixelSize: 20
                color: Theme.text
                wrapMode: Text.NoWrap
                elide: Text.ElideNone
                clip: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            ParagraphText {
                id: notice
                objectName: "notice"
                Layout.fillWidth: true
                Layout.preferredHeight: preferred_height
                text: UiText.pick("首次正式合成将固定这个后付费音色并收取槽位费用。确认后，开始翻译会使用该音色。",
                                  "The first formal synthesis locks this postpaid voice and incurs a slot fee. After confirmation, starting translation will use this voice.")
                font_size: 14
                wrap: Text.WordWrap
                color: Theme.warning_text
            }
            PostpaidConfirmButtons {
                id: buttons
                confirm_enabled: !root.session_active
                onCancel: root.cancel()
                onConfirm: root.confirm()
            }
        }
    }
}
