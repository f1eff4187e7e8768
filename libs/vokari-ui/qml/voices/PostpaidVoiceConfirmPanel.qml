import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The in-page question before the first use of a postpaid Doubao voice. Confirm records the
// approval with the choice (use_voice with confirmed true); both buttons close the question and
// hand the keyboard back to the selected row. Its buttons are the page's zones 99 and 100.
Rectangle {
    id: panel

    // The hosting VoiceLibraryPage (typed as var: the page itself names this component).
    required property var page

    function focus_cancel() { cancel_button.forceActiveFocus(Qt.OtherFocusReason) }

    // The choice goes out before the question closes: emptying the id destroys this panel.
    function finish(confirmed) {
        const host = page
        if (confirmed)
            host.use_voice(host.pending_postpaid_voice_id, true)
        host.pending_postpaid_voice_name = ""
        host.pending_postpaid_voice_id = ""
        host.select_voice_row(host.selected_row)
    }

    implicitHeight: content.implicitHeight + 24
    radius: 8
    color: Theme.surface
    border.width: 1
    border.color: Theme.border
    Component.onCompleted: focus_cancel()

    Connections {
        target: panel.page
        function onFocus_request_serialChanged() {
            if (panel.page.focus_request_zone === 100)
                confirm_button.forceActiveFocus(Qt.OtherFocusReason)
            else if (panel.page.focus_request_zone === 99)
                panel.focus_cancel()
        }
    }

    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: panel.width - 24
        spacing: 8

        ParagraphText {
            Layout.fillWidth: true
            Layout.preferredHeight: preferred_height
            wrap: Text.WordWrap
            font_size: 13
            text: UiText.pick("首次正式合成将固定这个后付费音色并收取槽位费用。确认后，开始翻译会使用该音色。",
                              "The first formal synthesis locks this postpaid voice and incurs a slot fee. After confirmation, starting translation will use this voice.")
        }
        Text {
            objectName: "postpaid_voice_name"
            Layout.fillWidth: true
            text: panel.page.pending_postpaid_voice_name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Theme.text_muted
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignRight

            Button {
                id: cancel_button
                objectName: "postpaid_cancel"
                Layout.preferredWidth: 96
                Layout.preferredHeight: 36
                kind: "secondary"
                font_size: 14
                activeFocusOnTab: false
                text: UiText.pick("取消", "Cancel")
                onActiveFocusChanged: if (activeFocus) panel.page.focus_zone = 99
                onClicked: panel.finish(false)
            }
            Button {
                id: confirm_button
                objectName: "postpaid_confirm_button"
                Layout.preferredWidth: 128
                Layout.preferredHeight: 36
                kind: "primary"
                font_size: 14
                activeFocusOnTab: false
                enabled: !panel.page.query_busy && !panel.page.session_active
                text: UiText.pick("确认并使用", "Confirm and use")
                onActiveFocusChanged: if (activeFocus) panel.page.focus_zone = 100
                onClicked: panel.finish(true)
            }
        }
    }
}
