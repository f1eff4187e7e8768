import QtQuick
import Vokari.Ui

// The ear monitor's on/off switch. It shows `checked` and reports flips; its host decides the state.
Rectangle {
    id: root

    property bool checked: false
    property bool keyboard_focused: false
    readonly property real knob_x: checked ? 17 : 3

    signal toggled(bool on)

    function flip() {
        checked = !checked
        toggled(checked)
    }

    width: 36
    height: 22
    radius: 11
    color: checked ? (Theme.text) : (Theme.pressed_overlay)
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: flip()
    Accessible.onToggleAction: flip()

    Item {
        visible: root.keyboard_focused && FocusRings.keyboard
        Rectangle {
            objectName: "switch_focus_ring"
            x: -3
            y: -3
            width: 42
            height: 28
            radius: 14
            color: "transparent"
            border.width: 3
            border.color: Theme.focus_ring
        }
    }

    Rectangle {
        objectName: "switch_knob"
        x: root.knob_x
        y: 3
        width: 16
        height: 16
        radius: 8
        color: root.checked ? (Theme.window_background) : (Theme.input_background)
        Behavior on x {
            NumberAnimation { duration: Theme.duration_fast; easing.type: Easing.Linear }
        }
    }

    MouseArea {
        objectName: "switch_touch"
        anchors.fill: parent
        onClicked: root.flip()
    }

    Item {
        objectName: "switch_keys"
        width: 0
        height: 22
        activeFocusOnTab: true
        onActiveFocusChanged: root.keyboard_focused = activeFocus
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
                root.flip()
            } else {
                event.accepted = false
            }
        }
    }
}
