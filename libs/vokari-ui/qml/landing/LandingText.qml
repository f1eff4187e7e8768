import QtQuick
import Vokari.Ui

// Every text of the landing screen: the display typeface and a fixed line height, because the
// landing's offsets are sums of these line heights.
Item {
    id: root

    property string text: ""
    property string font_family: "Inter Display"
    property real font_size: 16
    property bool medium: false
    property color color: Theme.landing_text
    property real line_height: font_size * 1.6
    property real letter_spacing: 0
    property int horizontal_alignment: Text.AlignLeft
    property int vertical_alignment: Text.AlignTop
    property int wrap: Text.NoWrap

    // "Consolas" is asked of the system; where it is missing a monospaced face stands in.
    readonly property string resolved_family: font_family === "Consolas" && !Array.from(Qt.fontFamilies()).includes("Consolas")
                                              ? "monospace" : font_family
    readonly property alias text_item: label
    readonly property real sample_height: sample.implicitHeight
    readonly property int line_count: label.lineCount

    implicitWidth: Math.max(label.implicitWidth, sample.implicitWidth)
    implicitHeight: Math.max(label.implicitHeight, sample.implicitHeight)

    Text {
        id: label
        anchors.fill: parent
        text: root.text
        textFormat: Text.PlainText
        font.family: root.resolved_family
        font.pixelSize: root.font_size
        font.weight: root.medium ? Font.Medium : Font.Normal
        font.letterSpacing: root.letter_spacing
        color: root.color
        lineHeightMode: Text.FixedHeight
        lineHeight: root.line_height
        horizontalAlignment: root.horizontal_alignment
        verticalAlignment: root.vertical_alignment
        wrapMode: root.wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.text
    }

    // Measures one natural line of the face; drawn never and hidden from assistive technology.
    Item {
        width: 0
        height: 0
        visible: false
        Text {
            id: sample
            text: "Mg"
            font.family: root.resolved_family
            font.pixelSize: root.font_size
            font.weight: root.medium ? Font.Medium : Font.Normal
            Accessible.ignored: true
        }
    }
}
