import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The in-page question before the first use of a postpaid Doubao voice. Confirm records the
// approval with the choice (use_voice with confirmed true); both buttons, and Escape as Cancel,
// close the question and hand the keyboard back to the selected row. Its buttons are the page's
// zones 99 and 100.
Rectangle {
    id: panel

    // The hosting VoiceLibraryPage (typed as var: the page itself names this component).
    required property var page

    function focus_cancel() { buttons.focus_cancel() }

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

    Shortcut {
        objectName: "postpaid_escape"
        context: Qt.WindowShortcut
        enabled: panel.page.escape_held
        sequences: ["Escape"]
        onActivated: panel.finish(false)
    }

    Connections {
        target: panel.page
        function onFocus_request_serialChanged() {
            if (panel.page.focus_request_zone === 100)
                buttons.focus_confirm()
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
        PostpaidConfirmButtons {
            id: buttons
            // The page walks its own zones: 99 is Cancel, 100 Confirm.
            tab_stops: false
            cancel_name: "postpaid_cancel"
            confirm_name: "postpaid_confirm_button"
            confirm_enabled: !panel.page.query_busy && !panel.page.session_active
            onCancel_focused: panel.page.focus_zone = 99
            onConfirm_focused: panel.page.focus_zone = 100
            onCancel: panel.finish(false)
            onConfirm: panel.finish(true)
        }
    }
}
