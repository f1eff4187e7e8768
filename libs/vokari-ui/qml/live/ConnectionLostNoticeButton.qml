import QtQuick
import Vokari.Ui

// An action button of the connection-lost notice: bordered with a hover colour (Retry), or flat
// with hover and press tints; an icon row when it carries an icon, else its plain label.
Item {
    id: root

    property string label: ""
    property string icon_name: ""
    property bool bordered: false
    readonly property bool focused: focus_area.activeFocus

    signal activated()

    height: 30
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: root.activated()

    Rectangle {
        objectName: "body"
        width: root.width
        height: 30
        radius: 8
        border.width: root.bordered ? 1 : 0
        border.color: Theme.border
        color: root.bordered
               ? (touch.containsMouse ? (Theme.surface_alt) : (Theme.input_background))
               : touch.pressed ? (Theme.pressed_overlay)
               : touch.containsMouse ? (Theme.hover_overlay) : "transparent"
    }
    Rectangle {
        objectName: "focus_ring"
        x: -3
        y: -3
        width: root.width + 6
        height: 36
        radius: 12
        color: "transparent"
        border.width: 3
        border.color: Theme.focus_ring
        visible: root.focused && FocusRings.keyboard
    }
    Loader {
        active: root.icon_name !== ""
        sourceComponent: ConnectionLostNoticeRefreshButton { label: root.label; button_width: root.width; icon_name: root.icon_name }
    }
    Text {
        objectName: "plain_label"
        visible: root.icon_name === ""
        width: root.width
        y: (30 - height) / 2
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 500
        color: Theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.activated()
    }
    Item {
        id: focus_area
        objectName: "focus_area"
        width: root.width
        height: 30
        activeFocusOnTab: true
        Keys.onPressed: (event) => Activation.handle(event, root.activated)
    }
}
