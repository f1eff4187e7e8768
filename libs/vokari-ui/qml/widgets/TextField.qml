import QtQuick
import Vokari.Ui

// The one text-entry component: a box whose border turns blue with focus and red with an error,
// the text input with a placeholder, and three optional children: a search icon, a clear button
// and an error line under the box (the field grows by `error_room` for it, 20 px unless its host
// lets a long message wrap).
// `text` is in-out: the host binds it and updates its own state in `edited`; typing never
// removes the host's binding.
Item {
    id: root

    property string text: ""
    property string placeholder: ""
    property string accessible_label: ""
    property string error_text: ""
    property bool read_only: false
    property bool password: false
    property bool multi_line: false
    property bool show_search_icon: false
    property bool show_clear_button: false
    // Tab fires tab_pressed instead of moving the focus.
    property bool intercept_tab: false
    // A read-only line (an address to copy) shows its text from the start, elided at the end
    // while the field has no focus; focused, the whole text is there to select.
    property bool elide_at_rest: false
    // A value the form starts with, which a user reaching the field by keyboard most likely
    // means to replace: the focus selects it, so typing replaces it instead of appending.
    property bool select_all_on_focus: false
    // A screen with a typeface of its own names it here; empty keeps the application's.
    property string font_family: ""
    // A host that lets a long message wrap within the field's width sets `wrap_error` and gives
    // the room its lines take as `error_room`, measured apart from the field so that the field's
    // height never follows its own lines.
    property bool wrap_error: false
    property real error_room: 20
    readonly property string resolved_family: font_family !== "" ? font_family : Application.font.family

    // The editor's Loader is a focus scope: it has active focus exactly while the editor has.
    readonly property bool has_focus: editor_slot.activeFocus
    readonly property bool has_error: error_text !== ""
    readonly property real box_height: height - (has_error ? error_room : 0)
    readonly property bool resting: elide_at_rest && !multi_line && !has_focus && text !== ""

    // Return in single-line mode, with the current text.
    signal accepted(string text)
    // After each change of the text made by the user, the clear button or assistive technology.
    signal edited(string text)
    signal tab_pressed(bool shift)

    // Gives the keyboard focus to the input.
    function focus_input() {
        editor_slot.forceActiveFocus(Qt.OtherFocusReason)
    }

    function take_edit(value) {
        if (value === root.text)
            return
        InOut.write(root, "text", value)
        root.edited(value)
    }

    function clear_from_button() {
        take_edit("")
        focus_input()
    }

    height: (multi_line ? 96 : 38) + (has_error ? error_room : 0)
    implicitWidth: 160
    implicitHeight: height

    Rectangle {
        objectName: "focus_ring"
        x: -3
        y: -3
        width: root.width + 6
        height: root.box_height + 6
        radius: 12
        color: "transparent"
        border.width: 3
        border.color: Theme.focus_ring
        visible: root.has_focus
    }

    Rectangle {
        id: box
        objectName: "box"
        width: root.width
        height: root.box_height
        radius: 8
        color: Theme.input_background
        border.width: 1
        // At rest the edge is all that shows an empty field: the hairline grey stood 1.2:1.
        border.color: root.has_error ? Theme.danger : root.has_focus ? Theme.accent : Theme.control_outline

        readonly property real area_x: root.show_search_icon ? 34 : 12
        readonly property real area_y: root.multi_line ? 8 : 0
        readonly property real area_width: root.width - area_x - (root.show_clear_button ? 40 : 12)
        readonly property real area_height: height - (root.multi_line ? 16 : 0)

        Text {
            objectName: "placeholder"
            x: box.area_x
            y: box.area_y
            width: box.area_width
            height: box.area_height
            visible: root.text === ""
            text: root.placeholder
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.family: root.resolved_family
            // Fainter than a value and slanted, so an example never reads as a filled field.
            font.italic: true
            color: Theme.text_placeholder
            verticalAlignment: root.multi_line ? Text.AlignTop : Text.AlignVCenter
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "rest_text"
            x: box.area_x
            y: box.area_y
            width: box.area_width
            height: box.area_height
            visible: root.resting
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.family: root.resolved_family
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            Accessible.ignored: true
        }

        Loader {
            id: editor_slot
            x: box.area_x
            y: box.area_y
            width: box.area_width
            height: box.area_height
            // Still there to click while the elided line stands in for it.
            opacity: root.resting ? 0 : 1
            sourceComponent: root.multi_line ? multi_line_editor : single_line_editor
        }

        IconView {
            objectName: "search_icon"
            visible: root.show_search_icon
            x: 12
            y: (box.height - 16) / 2
            width: 16
            height: 16
            icon: "search"
            color: Theme.text_muted
        }

        Button {
            objectName: "clear_button"
            visible: root.show_clear_button && root.text !== ""
            enabled: visible
            x: root.width - 34
            y: 4
            width: 30
            height: 30
            kind: "ghost"
            icon: "close"
            accessible_label: UiText.pick("清除搜索", "Clear search")
            onClicked: root.clear_from_button()
        }
    }

    Text {
        objectName: "error_line"
        visible: root.has_error
        x: (root.width - width) / 2
        y: root.box_height + 5
        width: root.wrap_error ? root.width : implicitWidth
        height: root.error_room - 5
        text: root.error_text
        textFormat: Text.PlainText
        wrapMode: root.wrap_error ? Text.Wrap : Text.NoWrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 12
        font.family: root.resolved_family
        color: Theme.danger
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    function handle_key(event) {
        if (root.intercept_tab && (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)) {
            event.accepted = true
            root.tab_pressed(event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) !== 0)
            return
        }
        event.accepted = false
    }

    Component {
        id: single_line_editor
        TextInput {
            objectName: "input"
            focus: true
            text: root.text
            readOnly: root.read_only
            echoMode: root.password ? TextInput.Password : TextInput.Normal
            font.pixelSize: 14
            font.family: root.resolved_family
            color: Theme.text
            selectByMouse: true
            clip: true
            verticalAlignment: TextInput.AlignVCenter
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: root.accessible_label
            Accessible.readOnly: root.read_only
            Keys.onPressed: (event) => root.handle_key(event)
            // The host's binding brings the same text as `root.text`; anything else came from
            // typing or from assistive technology.
            onTextChanged: {
                if (text !== root.text)
                    root.take_edit(text)
                else if (root.read_only)
                    cursorPosition = 0  // setting the text puts the cursor, and the view, at its end
            }
            onAccepted: root.accepted(text)
            onActiveFocusChanged: if (activeFocus && root.select_all_on_focus && !root.read_only) selectAll()
            Component.onCompleted: if (root.read_only) cursorPosition = 0
        }
    }

    Component {
        id: multi_line_editor
        TextEdit {
            objectName: "input"
            focus: true
            text: root.text
            readOnly: root.read_only
            font.pixelSize: 14
            font.family: root.resolved_family
            color: Theme.text
            wrapMode: TextEdit.WordWrap
            selectByMouse: true
            clip: true
            activeFocusOnTab: true
            textFormat: TextEdit.PlainText
            Accessible.role: Accessible.EditableText
            Accessible.name: root.accessible_label
            Accessible.multiLine: true
            Accessible.readOnly: root.read_only
            Keys.onPressed: (event) => root.handle_key(event)
            onTextChanged: if (text !== root.text) root.take_edit(text)
        }
    }
}
