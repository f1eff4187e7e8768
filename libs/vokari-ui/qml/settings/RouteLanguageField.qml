import QtQuick
import Vokari.Ui

// The language one side of the meeting speaks, for the services other than Qwen: title and hint
// at the left, the box with the current language at the right, and under it, while open, the
// drop-down of the service's languages (or the two fixed choices before they are listed). The
// field holds no language: the host gives the lists and rows and handles the choice.
Item {
    id: root

    property string title: ""
    property string hint: ""
    property string value_text: ""
    // The service's languages (the devices controller's catalogue), or none before they are listed.
    property LanguageRowModel options: null
    readonly property int option_count: options ? options.count : 0
    // Which side's choices the rows allow: the user's (source) or the others' (target).
    property int side: WindowEnums.SourceSide
    property int current_index: 0
    property bool open: false
    property string note: ""
    property string chinese_option: ""
    property string english_option: ""

    signal option_chosen(int index)
    signal toggle_requested()

    readonly property bool focused: key_scope.activeFocus
    readonly property real closed_height: Math.max(hint_text.preferred_height + 23, 38) + 25
    readonly property real box_y: (closed_height - 1 - 38) * 0.5
    readonly property real note_height: note === "" ? 0 : note_measure.preferred_height + 17
    readonly property real panel_height: (option_count === 0 ? 82 : Math.min(40 * option_count + 8, 320)) + note_height
    readonly property real field_height: open ? box_y + 38 + 6 + panel_height + 13 : closed_height

    function activate() {
        if (enabled)
            toggle_requested()
    }
    function focus_box() {
        key_scope.forceActiveFocus(Qt.TabFocusReason)
    }

    height: field_height
    implicitHeight: height

    // Measures the note for the panel's height; never shown. Hidden rather than clipped to
    // nothing: not every scene graph backend honours an empty clip.
    Item {
        width: 0
        height: 0
        visible: false

        ParagraphText {
            id: note_measure
            width: 234
            height: preferred_height
            text: root.note
            font_size: 12
            wrap: Text.WordWrap
        }
    }

    Rectangle {
        objectName: "divider"
        x: 0
        y: root.height - 1
        width: root.width
        height: 1
        color: Theme.border
    }

    ParagraphText {
        objectName: "field_title"
        x: 0
        y: 12
        width: root.width - 276
        height: 21
        text: root.title
        font_size: 14
        color: Theme.text
        overflow: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: root.title
    }

    ParagraphText {
        id: hint_text
        objectName: "field_hint"
        x: 0
        y: 35
        width: root.width - 276
        height: preferred_height
        text: root.hint
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.hint
    }

    Rectangle {
        objectName: "language_box"
        x: root.width - 260
        y: root.box_y
        width: 260
        height: 38
        radius: 8
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border

        Accessible.role: Accessible.ComboBox
        Accessible.name: root.title
        Accessible.description: root.value_text
        Accessible.onPressAction: root.activate()

        Rectangle {
            objectName: "focus_ring"
            visible: root.focused && FocusRings.keyboard
            x: -3
            y: -3
            width: 266
            height: 44
            radius: 12
            color: "transparent"
            border.width: 3
            border.color: Theme.focus_ring
        }

        Text {
            objectName: "language_value"
            x: 12
            width: 218
            height: 38
            text: root.value_text
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: root.enabled ? Theme.text : Theme.text_muted
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ChevronDownIcon {
            x: 236
            y: 16
        }

        MouseArea {
            objectName: "language_box_touch"
            width: 260
            height: 38
            enabled: root.enabled
            onClicked: root.toggle_requested()
        }

        FocusScope {
            id: key_scope
            objectName: "language_box_keys"
            width: 0
            height: 38
            enabled: root.enabled
            activeFocusOnTab: true
            Keys.onPressed: (event) => Activation.handle(event, root.toggle_requested)
        }
    }

    Loader {
        objectName: "dropdown_slot"
        active: root.open
        x: root.width - 260
        y: root.box_y + 38 + 6
        sourceComponent: LanguageDropdown {
            field: root
        }
    }
}
