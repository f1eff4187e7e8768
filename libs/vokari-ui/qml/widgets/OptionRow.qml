import QtQuick
import Vokari.Ui

// The selectable row of the option lists: a label, an optional grey second line (the row is then
// 55 px high instead of 40), an optional key icon in front and a check mark when selected.
// Activated by a click, Space, Return or the accessibility press action, only while enabled; it
// never changes `selected` itself. Keyboard focus comes by Tab only.
Item {
    id: root

    property string label: ""
    property string detail: ""
    property bool selected: false
    property bool muted: false
    // The focus ring without keyboard focus: the list's current row.
    property bool highlighted: false
    property bool show_key_icon: false
    // The texts take the row's width instead of their natural width.
    property bool fill_width: false

    // The same properties under the names some hosts use.
    property alias text: root.label
    property alias secondary_text: root.detail
    property alias dimmed: root.muted
    property alias full_width: root.fill_width

    signal clicked()

    readonly property bool keyboard_focused: activeFocus && FocusRings.keyboard
    readonly property real icon_y: detail === "" ? 11 : 18.5
    readonly property real label_x: show_key_icon ? 38 : 10
    readonly property real content_width: fill_width ? 0
        : (show_key_icon ? 76 : 48) + Math.max(label_text.implicitWidth, detail_text.implicitWidth)

    function activate() {
        if (enabled)
            clicked()
    }

    height: detail === "" ? 40 : 55
    implicitHeight: height
    implicitWidth: content_width
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: label + (detail !== "" ? " · " + detail : "") + (selected ? " · " + UiText.pick("已选择", "Selected") : "")
    Accessible.focusable: true
    Accessible.onPressAction: activate()

    Keys.onPressed: (event) => Activation.handle(event, root.activate)

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 8
        color: !root.enabled ? "transparent"
             : pointer.pressed ? Theme.pressed_overlay
             : pointer.containsMouse ? Theme.hover_overlay : "transparent"
    }

    Rectangle {
        objectName: "focus_ring"
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 2
        border.color: Theme.focus_ring
        visible: root.keyboard_focused || root.highlighted
    }

    VectorPath {
        objectName: "key_icon"
        visible: root.show_key_icon
        x: 10
        y: root.icon_y
        width: 18
        height: 18
        path: IconPaths.key
        stroke_color: Theme.text
    }

    Text {
        id: label_text
        objectName: "label"
        x: root.label_x
        y: root.detail !== "" ? 8 : 9.5
        width: root.fill_width ? Math.max(0, root.width - root.label_x - 38) : implicitWidth
        height: 21
        text: root.label
        textFormat: Text.PlainText
        // Set, not left to the text's direction: a right-to-left name starts where the others do.
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 14
        font.weight: root.selected ? 500 : 400
        color: root.enabled && !root.muted ? Theme.text : Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Text {
        id: detail_text
        objectName: "detail"
        visible: root.detail !== ""
        x: 10
        y: 29
        width: root.fill_width ? Math.max(0, root.width - 48) : implicitWidth
        height: 18
        text: root.detail
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 12
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    VectorPath {
        objectName: "check_mark"
        visible: root.selected
        x: root.width - 28
        y: root.icon_y
        width: 18
        height: 18
        path: IconPaths.check
        stroke_color: Theme.accent
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.activate()
    }
}
