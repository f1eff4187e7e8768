pragma ComponentBehavior: Bound
import QtQuick
import Vokari.Ui

// A read-only row of the settings pages: a one-line title, an optional wrapped description and
// an optional divider; no control. 45 px without a description, 1 px more with the divider.
Item {
    id: root

    property string title: ""
    property string description: ""
    property bool show_divider: true

    readonly property real description_height: description !== "" ? description_text.preferred_height : 0

    height: SettingsLogic.info_row_height(description_height, description !== "", show_divider)
    implicitHeight: height

    Rectangle {
        objectName: "divider"
        visible: root.show_divider
        x: 0
        y: root.height - 1
        width: root.width
        height: 1
        color: Theme.border
    }

    ParagraphText {
        objectName: "info_title"
        x: 0
        y: 12
        width: root.width
        height: 21
        text: root.title
        font_size: 14
        color: Theme.text
        overflow: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: root.title
    }

    ParagraphText {
        id: description_text
        objectName: "info_description"
        visible: root.description !== ""
        x: 0
        y: 35
        width: root.width
        height: preferred_height
        text: root.description
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.description
    }
}
