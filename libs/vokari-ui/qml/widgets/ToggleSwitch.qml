import QtQuick
import Vokari.Ui

// A two-segment switch: the off segment left, the on segment right, the chosen one raised on a
// pill. Choosing a segment (click, Space, Return, accessibility press) only reports its value
// through toggled, also when it is already chosen; the host feeds `checked` back.
Item {
    id: root

    property string off_label: ""
    property string on_label: ""
    property bool checked: false
    // The width of each option; below 0 each option is as wide as its label.
    property real option_width: -1
    // What the switch adds around and between its two options.
    readonly property real spacing: 8

    signal toggled(bool value)

    readonly property real off_width: option_width >= 0 ? option_width : off_measure.implicitWidth + 24
    readonly property real on_width: option_width >= 0 ? option_width : on_measure.implicitWidth + 24

    width: off_width + on_width + spacing
    height: 36
    implicitWidth: width
    implicitHeight: height

    Rectangle {
        objectName: "tray"
        anchors.fill: parent
        radius: 10
        color: Theme.hover_overlay
    }

    Text {
        id: off_measure
        visible: false
        text: root.off_label
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 500
    }

    Text {
        id: on_measure
        visible: false
        text: root.on_label
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 500
    }

    ToggleSegment {
        objectName: "off_segment"
        x: 3
        y: 3
        width: root.off_width
        label: root.off_label
        chosen: !root.checked
        onActivated: root.toggled(false)
    }

    ToggleSegment {
        objectName: "on_segment"
        x: 3 + root.off_width + 2
        y: 3
        width: root.on_width
        label: root.on_label
        chosen: root.checked
        onActivated: root.toggled(true)
    }
}
