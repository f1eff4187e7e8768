import QtQuick
import Vokari.Ui

// A 40 × 36 square button of the sidebar's bottom row: a text or an icon, tinted while hovered or
// pressed; the focus ring only for keyboard focus (the focus element covers no area).
Item {
    id: root

    property string text: ""
    property string icon: ""
    property string accessible_label: text
    property alias focused: focus_scope.activeFocus

    signal activated()

    width: 40
    height: 36

    readonly property color primary: Theme.text

    Accessible.role: Accessible.Button
    Accessible.name: accessible_label
    Accessible.onPressAction: root.activated()

    Rectangle {
        objectName: "body"
        width: 40
        height: 36
        radius: 8
        color: touch.pressed ? Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 23 / 255)
             : touch.containsMouse ? Qt.rgba(root.primary.r, root.primary.g, root.primary.b, 13 / 255) : "transparent"
    }
    Rectangle {
        objectName: "focus_ring"
        x: -3
        y: -3
        width: 46
        height: 42
        radius: 12
        color: "transparent"
        border.width: 3
        border.color: Theme.focus_ring
        visible: focus_scope.activeFocus && FocusRings.keyboard
    }
    Text {
        objectName: "label"
        visible: root.text !== ""
        x: 0
        width: 40
        y: (36 - height) / 2
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 500
        color: root.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    LineIcon {
        objectName: "icon"
        visible: root.icon !== ""
        x: 11
        y: 9
        width: 18
        height: 18
        icon: root.icon
        color: root.primary
        drawings: ({ "sun": "M12 8 A4 4 0 1 1 12 16 A4 4 0 1 1 12 8 M12 2 L12 4 M12 20 L12 22 M4.93 4.93 L6.34 6.34 M17.66 17.66 L19.07 19.07 M2 12 L4 12 M20 12 L22 12 M4.93 19.07 L6.34 17.66 M17.66 6.34 L19.07 4.93",
                     "moon": "M9.5 4 A8.5 8.5 0 1 0 20 14.5 A7 7 0 0 1 9.5 4 Z" })
    }
    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.activated()
    }
    Item {
        id: focus_scope
        objectName: "focus_scope"
        width: 0
        height: 36
        activeFocusOnTab: true
        Keys.onPressed: (event) => Activation.handle(event, root.activated)
    }
}
