import QtQuick
import Vokari.Ui

// The text block of sentences: every line takes `line_height` pixels (1.5 × the font size by
// default) whatever the font's own metrics, and an optional blinking caret follows the text.
// It reports at least one line of "Mg" in its font as its preferred size.
Item {
    id: root

    property string text: ""
    property real font_size: 14
    property int font_weight: Font.Normal
    // Empty: the window's font.
    property string font_family: ""
    property color color: Theme.text
    property int horizontal_alignment: Text.AlignLeft
    property int vertical_alignment: Text.AlignTop
    // Text.NoWrap, Text.WordWrap or Text.WrapAnywhere
    property int wrap: Text.NoWrap
    // Text.ElideNone clips, Text.ElideRight elides
    property int overflow: Text.ElideNone
    property real line_height: font_size * 1.5
    property bool show_caret: false

    // One line of "Mg" in this font at its natural spacing, in whole pixels as a Text lays it out.
    readonly property real natural_line_height: Math.ceil(measure_font.height)
    // The text on one line; the caret stands after it.
    readonly property real preferred_width: Math.max(paragraph.implicitWidth, measure.advanceWidth)
    // The text wrapped at the current width. An empty text counts no line of its own.
    readonly property real preferred_height: Math.max(text === "" ? 0 : paragraph.implicitHeight, natural_line_height)
    // The text shows cut (elided, or lines past the box): a host can offer it whole.
    readonly property bool truncated: paragraph.truncated

    implicitWidth: preferred_width
    implicitHeight: preferred_height

    Text {
        id: paragraph
        objectName: "paragraph"
        anchors.fill: parent
        text: root.text
        textFormat: Text.PlainText
        font.pixelSize: root.font_size
        font.weight: root.font_weight
        // The window's font, which the interface sets for the whole application before any item.
        font.family: root.font_family !== "" ? root.font_family : application_font.font.family
        color: root.color
        horizontalAlignment: root.horizontal_alignment
        verticalAlignment: root.vertical_alignment
        wrapMode: root.wrap
        elide: root.overflow
        // Only a text that overflows its box is cut: a clip node on every caption's texts would
        // cost the software renderer a clip region at each frame for nothing to cut.
        clip: root.overflow === Text.ElideNone && (contentWidth > width || contentHeight > height)
        lineHeightMode: Text.FixedHeight
        lineHeight: root.line_height
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // Measured, not drawn: a hidden Text would still be an item and a node of the scene, which
    // the renderer walks at every frame, twice in every caption row.
    TextMetrics {
        id: measure
        text: "Mg"
        font: paragraph.font
    }
    FontMetrics {
        id: measure_font
        font: paragraph.font
    }
    // Left at its default: the application's font.
    FontMetrics {
        id: application_font
    }

    Loader {
        objectName: "caret"
        active: root.show_caret
        x: root.preferred_width + 3
        y: (root.height - root.font_size) / 2 + 2
        width: 2
        height: root.font_size
        sourceComponent: ParagraphTextCaret {}
    }
}
