import QtQuick
import Vokari.Ui

// One archived session in the history list: a card with its title and summary, under a day caption
// when it is the first session of its day. Activating it opens the session.
Item {
    id: root
    objectName: "ArchiveSessionItem"

    // The window whose open session the item marks and opens.
    required property MainWindowInterface window
    property var row: ({})

    readonly property string session_id: row && row.id !== undefined ? String(row.id) : ""
    readonly property string title: row && row.title !== undefined ? String(row.title) : ""
    readonly property string summary: row && row.detail !== undefined ? String(row.detail) : ""
    readonly property bool first_of_day: row && row.first_of_day === true
    readonly property bool selected: window !== null && window.history_controller.open_session_id === session_id
    readonly property bool focused: focus_target.activeFocus
    readonly property bool hovered: pointer.containsMouse

    function open() {
        if (window)
            window.history_controller.open_session(session_id)
    }

    height: first_of_day ? 95 : 61

    Accessible.role: Accessible.Button
    Accessible.name: title + ", " + summary
    Accessible.onPressAction: open()

    Loader {
        objectName: "day_header_slot"
        active: root.first_of_day
        visible: active
        width: root.width
        height: 34
        sourceComponent: ArchiveDayHeader {
            width: root.width
            text: root.row && root.row.day_label !== undefined ? String(root.row.day_label) : ""
        }
    }

    Rectangle {
        id: card
        objectName: "card"
        y: root.first_of_day ? 34 : 0
        width: root.width
        height: 61
        radius: 8
        color: root.selected ? (Theme.pressed_overlay)
             : root.hovered || root.focused ? (Theme.hover_overlay)
             : "transparent"
        border.width: root.focused ? 2 : 0
        border.color: Theme.focus_ring

        ParagraphText {
            id: title_text
            objectName: "title"
            x: 10
            y: 10
            width: Math.max(root.width - 20, 0)
            height: 21
            text: root.title
            font_size: 14
            font_weight: 500
            overflow: Text.ElideRight
            color: Theme.text
        }
        ParagraphText {
            id: summary_text
            objectName: "summary"
            x: 10
            y: 33
            width: Math.max(root.width - 20, 0)
            height: 18
            text: root.summary
            font_size: 12
            overflow: Text.ElideRight
            // The chosen row's wash takes the grey under 4.5:1.
            color: root.selected ? Theme.text_secondary : Theme.text_muted
        }
    }

    MouseArea {
        id: pointer
        objectName: "touch_area"
        y: card.y
        width: root.width
        height: 61
        hoverEnabled: true
        onClicked: root.open()
    }

    // The list's column is fixed: a title or summary it cuts shows whole on hover.
    FullTextTip {
        full_text: title_text.truncated && summary_text.truncated ? root.title + "\n" + root.summary
                 : title_text.truncated ? root.title : root.summary
        hovered: pointer.containsMouse
        cut: title_text.truncated || summary_text.truncated
    }

    // Zero wide: a click selects without taking the keyboard focus; Tab reaches the item.
    Item {
        id: focus_target
        objectName: "focus_target"
        width: 0
        height: root.height
        activeFocusOnTab: true
        Keys.onPressed: (event) => Activation.handle(event, root.open)
    }
}
