import QtQuick
import Vokari.Ui

// The single-line input of the landing sign-in card. `editable` false makes it read-only and
// disabled: it still shows its text and keeps its link, but takes no focus, no typing and no
// Enter, so that nothing typed into it is dropped unseen.
Item {
    id: root

    property alias text: input.text
    // The value of the property the field is linked to; it shows whenever it changes.
    property string source_text: ""
    property string placeholder: ""
    property string label: ""
    property bool editable: true

    readonly property alias input: input

    SystemPalette { id: system_palette }
    Binding { target: input; property: "text"; value: root.source_text }

    signal accepted()
    signal edited()

    height: 48
    // The whole field, not only its input, is disabled while it takes no typing: what reads the
    // box (a screen reader, a click on it) must not find it ready for digits it would drop.
    enabled: root.editable
    // Drawn as the card's disabled buttons are, so that a field that takes no typing does not
    // look as if it did.
    opacity: root.editable ? 1 : 0.55
    // Read by the contrast check: a field that takes no typing is an inactive control.
    readonly property bool inactive_control: !root.editable

    Rectangle {
        objectName: "box"
        anchors.fill: parent
        radius: 8
        color: Theme.landing_surface
        border.width: 1
        border.color: input.activeFocus ? Theme.accent : Theme.landing_input_border
    }

    LandingText {
        objectName: "placeholder"
        x: 13
        width: root.width - 26
        height: 48
        text: input.text === "" ? root.placeholder : ""
        color: Theme.landing_placeholder
        vertical_alignment: Text.AlignVCenter
    }

    TextInput {
        id: input
        objectName: "input"
        x: 13
        width: root.width - 26
        height: 48
        font.family: "Inter Display"
        font.pixelSize: 16
        color: Theme.landing_text
        selectionColor: system_palette.highlight
        selectedTextColor: system_palette.highlightedText
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        selectByMouse: true
        readOnly: !root.editable
        enabled: root.editable
        activeFocusOnTab: true
        onAccepted: if (root.editable) root.accepted()
        // Every change, not only typing: assistive technology sets the value directly, and a
        // read-only field refuses that too.
        onTextChanged: {
            if (!root.editable && text !== root.source_text) {
                text = root.source_text
                return
            }
            root.edited()
        }
        Accessible.role: Accessible.EditableText
        Accessible.name: root.label
        Accessible.readOnly: !root.editable
    }

    Rectangle {
        objectName: "focus_ring"
        x: -7
        y: -7
        width: root.width + 14
        height: 62
        radius: 12
        color: "transparent"
        border.width: 3
        border.color: Theme.accent
        visible: input.activeFocus
    }
}
