import QtQuick
import Vokari.Ui

// A compact dropdown button: a grey caption, the current choice and a chevron while enabled.
// It opens nothing itself; the host handles `clicked` and says whether its list is `expanded`.
Rectangle {
    id: root
    objectName: "SwapChipContent"

    property string label: ""
    property string value: ""
    property bool enabled_state: true
    property bool expanded: false
    property real padding: 10
    property real spacing: 6
    property bool align_start: false
    // False where the header is short of room: the grey caption gives way, the choice stays.
    property bool caption_shown: true
    property alias focused: focus_scope.activeFocus

    signal clicked()

    readonly property real label_width: caption_shown ? label_text.implicitWidth : 0
    readonly property real label_gap: caption_shown ? spacing : 0
    readonly property real value_width: value_text.implicitWidth
    readonly property real preferred_width: 2 * padding + label_width + value_width + label_gap + (enabled_state ? 14 + spacing : 0)
    readonly property real group_width: preferred_width - 2 * padding
    readonly property real group_x: align_start ? padding : padding + Math.max((width - 2 * padding - group_width) / 2, 0)

    function activate() {
        if (enabled_state)
            clicked()
    }

    height: 36
    radius: 8
    border.width: 0
    color: enabled_state && (expanded || touch.containsMouse) ? (Theme.hover_overlay) : "transparent"

    Accessible.role: Accessible.ButtonDropDown
    Accessible.name: label + " " + value
    Accessible.onPressAction: root.activate()

    Rectangle {
        objectName: "focus_ring"
        x: -3
        y: -3
        width: root.width + 6
        height: 42
        radius: 12
        color: "transparent"
        border.width: 3
        border.color: Theme.focus_ring
        visible: focus_scope.activeFocus && FocusRings.keyboard
    }
    Text {
        id: label_text
        objectName: "label_text"
        x: root.group_x
        width: implicitWidth
        height: 36
        visible: root.caption_shown
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 400
        color: Theme.text_muted
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: value_text
        objectName: "value_text"
        x: root.group_x + root.label_width + root.label_gap
        width: implicitWidth
        height: 36
        text: root.value
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: 500
        color: Theme.text
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Loader {
        objectName: "chevron"
        active: root.enabled_state
        x: root.group_x + root.label_width + root.label_gap + root.value_width + root.spacing
        sourceComponent: SwapChipPathItem {}
    }
    MouseArea {
        id: touch
        anchors.fill: parent
        enabled: root.enabled_state
        hoverEnabled: true
        onClicked: root.activate()
    }
    Item {
        id: focus_scope
        objectName: "focus_scope"
        width: 0
        height: 36
        enabled: root.enabled_state
        activeFocusOnTab: true
        Keys.onPressed: (event) => Activation.handle(event, root.activate)
    }
}
