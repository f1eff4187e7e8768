import QtQuick
import Vokari.Ui

// One segment of ToggleSwitch: its own Tab stop and accessible radio button.
Item {
    id: root

    property string label: ""
    property bool chosen: false

    signal activated()

    height: 30
    activeFocusOnTab: true

    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: chosen
    Accessible.focusable: true
    Accessible.onPressAction: activated()
    Accessible.onToggleAction: activated()

    Keys.onPressed: (event) => Activation.handle(event, root.activated)

    Rectangle {
        objectName: "pill"
        anchors.fill: parent
        radius: 7
        // Fades in or out on every change; the other looks switch at once.
        color: root.chosen ? Theme.surface_raised : Qt.rgba(Theme.surface_raised.r, Theme.surface_raised.g, Theme.surface_raised.b, 0)
        Behavior on color {
            ColorAnimation {
                objectName: "pill_fade"
                duration: Theme.duration_fast
                easing.type: Easing.Linear
            }
        }
    }

    Rectangle {
        objectName: "outline"
        x: -1
        y: -1
        width: root.width + 2
        height: 32
        radius: 8
        color: "transparent"
        border.width: 1
        // In both themes: the pill alone is nearly the tray's shade.
        border.color: Theme.control_outline
        visible: root.chosen
    }

    Rectangle {
        objectName: "focus_ring"
        x: -3
        y: -3
        width: root.width + 6
        height: 36
        radius: 8
        color: "transparent"
        border.width: 3
        border.color: Theme.focus_ring
        visible: root.activeFocus && FocusRings.keyboard
    }

    Text {
        objectName: "label"
        anchors.fill: parent
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 500
        color: root.chosen ? Theme.text : Theme.text_muted
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.ignored: true
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.activated()
    }
}
