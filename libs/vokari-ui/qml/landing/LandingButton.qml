import QtQuick
import Vokari.Ui

// The push button of the landing page: a rounded box, a centred icon-and-label row and a focus
// ring 7 px outside the box. Unlike the workspace's buttons it takes the focus on click, so
// Space and Return repeat the action afterwards.
Item {
    id: root

    property string label: ""
    property string icon_name: ""
    property color icon_color: Theme.landing_text
    property real label_size: 14
    property color label_color: Theme.landing_text
    property bool label_medium: false
    // The Google form: a "G" before the label and an arrow after it.
    property bool google_form: false

    property color background: "transparent"
    property color hover_background: background
    property real border_width: 0
    property color border_color: "transparent"
    property string accessible_name: label

    readonly property bool hovered: touch.containsMouse
    readonly property bool has_focus: focus_target.activeFocus
    readonly property alias focus_target: focus_target
    readonly property alias content_row: row

    signal clicked()

    opacity: enabled ? 1 : 0.55

    Accessible.role: Accessible.Button
    Accessible.name: accessible_name
    Accessible.onPressAction: if (root.enabled) root.clicked()

    Rectangle {
        objectName: "box"
        anchors.fill: parent
        radius: 8
        color: root.hovered ? root.hover_background : root.background
        border.width: root.border_width
        border.color: root.border_color
    }

    Row {
        id: row
        objectName: "content_row"
        x: (root.width - implicitWidth) / 2
        height: root.height
        spacing: root.google_form ? 12 : 8

        LandingText {
            visible: root.google_form
            text: "G"
            font_size: 20
            medium: true
            height: root.height
            width: implicitWidth
            vertical_alignment: Text.AlignVCenter
        }
        Loader {
            objectName: "icon_slot"
            active: root.icon_name !== ""
            visible: active
            sourceComponent: LandingButtonIcon {
                icon: root.icon_name
                icon_color: root.icon_color
                row_height: root.height
            }
        }
        Loader {
            objectName: "label_slot"
            active: root.label !== ""
            visible: active
            sourceComponent: LandingButtonLabel {
                objectName: "label"
                text: root.label
                font_size: root.label_size
                color: root.label_color
                medium: root.label_medium
                row_height: root.height
            }
        }
        LandingButtonIcon {
            visible: root.google_form
            icon: "arrow"
            icon_color: Theme.landing_text
            row_height: root.height
        }
    }

    Rectangle {
        objectName: "focus_ring"
        x: -7
        y: -7
        width: root.width + 14
        height: root.height + 14
        radius: 12
        color: "transparent"
        border.width: 3
        border.color: Theme.accent
        visible: focus_target.activeFocus
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            focus_target.forceActiveFocus(Qt.MouseFocusReason)
            root.clicked()
        }
    }

    // Zero wide: the pointer reaches it only through the touch area above.
    Item {
        id: focus_target
        objectName: "focus_target"
        width: 0
        height: root.height
        activeFocusOnTab: root.enabled
        Keys.onPressed: (event) => {
            if (!root.enabled) {
                event.accepted = false
                return
            }
            if (event.text === " " || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
                root.clicked()
            } else {
                event.accepted = false
            }
        }
    }
}
