import QtQuick
import Vokari.Ui

// One box of a route diagram: a main line over a smaller grey caption. A highlighted box stands
// for a device of the meeting application: stronger border, heavier line, monospace.
Rectangle {
    id: root

    property string label: ""
    property string caption: ""
    property bool highlighted: false

    readonly property real natural_height: main_line.preferred_height + caption_line.preferred_height + 22

    height: natural_height
    radius: 10
    color: Theme.input_background
    border.width: 1
    border.color: highlighted ? Theme.text : Theme.border

    ParagraphText {
        id: main_line
        objectName: "label"
        x: 9
        y: 11
        width: root.width - 18
        height: preferred_height
        text: root.label
        font_size: 13
        font_weight: root.highlighted ? 500 : 400
        font_family: root.highlighted ? DeviceFont.family(root.label) : ""
        wrap: Text.WordWrap
        horizontal_alignment: Text.AlignHCenter
    }
    ParagraphText {
        id: caption_line
        objectName: "caption"
        x: 9
        y: 11 + main_line.preferred_height
        width: root.width - 18
        height: preferred_height
        text: root.caption
        font_size: 11
        font_family: root.highlighted ? DeviceFont.family(root.caption) : ""
        color: Theme.text_muted
        wrap: Text.WordWrap
        horizontal_alignment: Text.AlignHCenter
    }
}
