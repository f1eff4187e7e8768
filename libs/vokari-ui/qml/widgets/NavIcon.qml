import QtQuick
import Vokari.Ui

// An entry of the navigation columns: a named line icon and a one-line label, with hover and
// active backgrounds and a focus ring for keyboard focus. Keeps no selection of its own: the
// host says which entry is `active`.
Item {
    id: root

    property string icon: ""
    property string label: ""
    property bool active: false

    // The same property under the name some hosts use.
    property alias selected: root.active

    signal clicked()

    function activate() {
        clicked()
    }

    height: 36
    implicitHeight: 36
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.focusable: true
    Accessible.onPressAction: activate()

    Keys.onPressed: (event) => Activation.handle(event, root.activate)

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 8
        color: root.active ? Theme.pressed_overlay : pointer.containsMouse ? Theme.hover_overlay : "transparent"
    }

    Rectangle {
        objectName: "focus_ring"
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 2
        border.color: Theme.focus_ring
        // Keyboard focus only: the keys still go on from an entry chosen with the pointer, and any
        // key shows its ring again.
        visible: root.activeFocus && FocusRings.keyboard
    }

    LineIcon {
        objectName: "icon"
        x: 10
        y: (root.height - 18) / 2
        icon: root.icon
        color: Theme.text
        drawings: ({
            "contact": IconPaths.contact,
            "wave": IconPaths.wave,
            "clock": IconPaths.clock,
            "settings": IconPaths.settings,
            "globe": IconPaths.globe,
            "headphones": IconPaths.headphones,
            "monitor": IconPaths.monitor_rounded,
            "user": IconPaths.user,
            "receipt": IconPaths.receipt
        })
    }

    Text {
        id: label_text
        objectName: "label"
        x: root.icon !== "" ? 38 : 10
        width: root.icon !== "" ? root.width - 48 : root.width - 20
        height: root.height
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: root.active ? 500 : 400
        color: Theme.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.activate()
    }

    // The column's width is fixed: a title it cuts (a recent session's) shows whole on hover.
    FullTextTip {
        full_text: root.label
        hovered: pointer.containsMouse
        cut: label_text.truncated
    }
}
