import QtQuick
import Vokari.Ui

// One saved voice of the library: name, detail (or the incompatibility warning) and the button
// that puts it in use. It reports its focus to the page and takes the focus when the page
// selects it by keyboard.
FocusScope {
    id: row

    required property int index
    // The voice's fields (the model's roles).
    required property string row_id
    required property string name
    required property string detail
    required property bool state_flag
    required property bool compatible
    required property bool in_use
    // The hosting VoiceLibraryPage (typed as var: the page itself names this component).
    required property var page

    readonly property bool actions_allowed: !page.query_busy && !page.session_active
    readonly property bool action_enabled: actions_allowed && compatible && !in_use
    readonly property bool list_zone_focused: page.focus_zone === page.list_zone

    function activate() {
        if (!row.action_enabled)
            return
        if (row.state_flag) {
            page.pending_postpaid_voice_name = row.name
            page.pending_postpaid_voice_id = row.row_id
            return
        }
        page.use_voice(row.row_id, false)
    }

    function report_focus() {
        page.focus_zone = page.list_zone
        page.selected_row = index
    }

    objectName: "voice_row_" + index
    width: Math.max(page.column_width, 50)
    height: 72
    activeFocusOnTab: false
    onActiveFocusChanged: if (activeFocus) report_focus()
    Component.onCompleted: {
        if (list_zone_focused && page.selection_serial > 0 && index === page.selected_row)
            row.forceActiveFocus(Qt.OtherFocusReason)
    }

    Connections {
        target: row.page
        function onSelection_serialChanged() {
            if (row.list_zone_focused && row.index === row.page.selected_row)
                row.forceActiveFocus(Qt.OtherFocusReason)
        }
    }

    Keys.onPressed: (event) => {
        if (event.text !== " " && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        event.accepted = true
        row.activate()
    }

    MouseArea {
        anchors.fill: parent
        onClicked: row.forceActiveFocus(Qt.MouseFocusReason)
    }

    Rectangle {
        objectName: "row_focus_ring"
        x: 1
        y: 2
        width: row.width - 18
        height: 68
        radius: 8
        color: "transparent"
        border.width: row.activeFocus && !action.activeFocus && FocusRings.keyboard ? 2 : 0
        border.color: Theme.focus_ring
    }

    Column {
        x: 0
        y: 12
        width: row.width - 140
        height: 48
        spacing: 4

        Text {
            objectName: "name_text"
            width: parent.width
            text: row.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 14
            font.weight: 500
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "status_text"
            width: parent.width
            text: row.compatible ? row.detail
                                 : UiText.pick("与当前服务配置不兼容", "Incompatible with the current service settings")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 12
            color: row.compatible ? Theme.text_muted : Theme.warning_text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Button {
        id: action
        objectName: "use_button"
        x: row.width - 128
        y: 12
        width: 112
        height: 36
        kind: "secondary"
        font_size: 14
        activeFocusOnTab: false
        text: row.in_use ? UiText.pick("使用中", "In use") : UiText.pick("使用此音色", "Use this voice")
        enabled: row.action_enabled
        onActiveFocusChanged: if (activeFocus) row.report_focus()
        onClicked: row.activate()
    }

    Rectangle {
        objectName: "row_separator"
        x: 0
        y: 71
        width: row.width
        height: 1
        color: Theme.border
    }
}
