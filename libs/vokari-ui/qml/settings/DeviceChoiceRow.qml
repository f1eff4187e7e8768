import QtQuick
import Vokari.Ui

// A choice line of the audio page: title and description at the left, a 260 x 38 box at the
// right that shows the chosen device (or voice) and opens its picker; optionally a level meter
// between them. The voice fields also draw their list's open state, grey out while disabled and
// hand Tab to their host.
Item {
    id: root

    property string label: ""
    property string description: ""
    property string value: ""
    property bool show_meter: false
    property bool level_active: false
    property real level: 0
    // The box's list is open (the accent border).
    property bool open: false
    // Tab and Shift+Tab fire tab_pressed instead of moving the focus.
    property bool intercept_tab: false
    // The voice box of the service page: a combo box to assistive technology, opened by the
    // arrow keys too, its ring (radius 11) shown while focused or open.
    property bool voice_box: false

    signal choose_clicked()
    signal tab_pressed(bool backward)

    function activate() {
        if (enabled)
            choose_clicked()
    }
    // The box in window coordinates, for a list that drops from it.
    // The box a list drops from.
    readonly property Item box: choice_button
    // Gives the keyboard focus to the box.
    function focus_field() {
        choice_button.forceActiveFocus(Qt.OtherFocusReason)
    }

    readonly property real text_width: width - 276 - (show_meter ? 39 : 0)
    readonly property real description_height: description_text.preferred_height
    readonly property bool choice_focused: choice_button.activeFocus
    readonly property bool highlighted: choice_focused || (voice_box && open)

    height: Math.max(description_height + 23, 38) + 25
    implicitHeight: height

    ParagraphText {
        objectName: "choice_title"
        x: 0
        y: 12
        width: root.text_width
        height: 21
        text: root.label
        font_size: 14
        color: Theme.text
        overflow: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: root.label
    }

    ParagraphText {
        id: description_text
        objectName: "choice_description"
        x: 0
        y: 35
        width: root.text_width
        height: preferred_height
        text: root.description
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.description
    }

    Loader {
        objectName: "level_meter_slot"
        active: root.show_meter
        // The meter's own 23 x 14 box, 16 px before the button, centred above the bottom rule.
        x: root.width - 299
        y: Math.fround((root.height - 1 - 14) / 2)
        sourceComponent: LevelMeter {
            active: root.level_active
            level: root.level
        }
    }

    Item {
        id: choice_button
        objectName: "DeviceChoiceButton"
        x: root.width - 260
        y: (root.height - 1 - 38) / 2
        width: 260
        height: 38
        activeFocusOnTab: root.enabled

        Accessible.role: root.voice_box ? Accessible.ComboBox : Accessible.Button
        Accessible.name: root.voice_box ? root.label : root.label + ": " + root.value
        Accessible.description: root.voice_box ? root.value : ""
        Accessible.onPressAction: root.activate()
        Keys.onPressed: (event) => {
            if (root.intercept_tab && (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)) {
                event.accepted = true
                root.tab_pressed(event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) !== 0)
                return
            }
            if (root.voice_box && (event.key === Qt.Key_Up || event.key === Qt.Key_Down)) {
                event.accepted = true
                root.activate()
                return
            }
            Activation.handle(event, root.activate)
        }

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: pointer.containsMouse && root.enabled ? Theme.hover_overlay : Theme.input_background
            border.width: 1
            border.color: root.open || (root.voice_box && root.highlighted) ? Theme.accent : Theme.border
        }
        Rectangle {
            objectName: "focus_ring"
            x: -3
            y: -3
            width: 266
            height: 44
            radius: root.voice_box ? 11 : 12
            color: "transparent"
            border.width: 3
            border.color: Theme.focus_ring
            visible: root.highlighted
        }
        Text {
            id: value_text
            objectName: "choice_value"
            x: 12
            width: root.voice_box ? 216 : 218
            height: 38
            text: root.value
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: root.enabled ? Theme.text : root.voice_box ? Theme.text_muted : Theme.text_disabled
            // A name longer than the box goes on in a second line inside its 38 px, rather than
            // being cut; what two lines still cannot hold the tip shows whole.
            wrapMode: Text.Wrap
            maximumLineCount: 2
            lineHeightMode: Text.FixedHeight
            lineHeight: 17
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ChevronDownIcon {
            x: root.voice_box ? 238 : 236
            y: 16
        }
        MouseArea {
            id: pointer
            anchors.fill: parent
            hoverEnabled: true
            enabled: root.enabled
            onClicked: root.activate()
        }
        FullTextTip {
            full_text: root.value
            hovered: pointer.containsMouse
            cut: value_text.truncated
        }
    }

    Rectangle {
        x: 0
        y: root.height - 1
        width: root.width
        height: 1
        color: Theme.border
    }
}
