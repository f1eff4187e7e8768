import QtQuick
import Vokari.Ui

// A route diagram: source box → Vokari → destination box, equally wide boxes, everything centred
// vertically on the tallest box.
Item {
    id: root

    property string left_label: ""
    property string left_caption: ""
    property bool left_highlighted: false
    property string right_label: ""
    property string right_caption: ""
    property bool right_highlighted: false

    readonly property real box_width: (width - 72) / 3
    readonly property real natural_height: Math.max(left_box.natural_height, middle_box.natural_height, right_box.natural_height)

    height: natural_height

    AudioRouteNode {
        id: left_box
        objectName: "left_box"
        x: 0
        y: (root.height - height) / 2
        width: root.box_width
        label: root.left_label
        caption: root.left_caption
        highlighted: root.left_highlighted
    }
    AudioRouteArrow {
        objectName: "first_arrow"
        x: root.box_width + 8
        y: (root.height - 14) / 2
    }
    AudioRouteNode {
        id: middle_box
        objectName: "middle_box"
        x: root.box_width + 36
        y: (root.height - height) / 2
        width: root.box_width
        label: "Vokari"
        caption: UiText.pick("翻译", "Translate")
    }
    AudioRouteArrow {
        objectName: "second_arrow"
        x: 2 * root.box_width + 44
        y: (root.height - 14) / 2
    }
    AudioRouteNode {
        id: right_box
        objectName: "right_box"
        x: 2 * root.box_width + 72
        y: (root.height - height) / 2
        width: root.box_width
        label: root.right_label
        caption: root.right_caption
        highlighted: root.right_highlighted
    }
}
