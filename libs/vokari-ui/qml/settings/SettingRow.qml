pragma ComponentBehavior: Bound
import QtQuick
import Vokari.Ui

// The row of the settings pages: a one-line title, an optional wrapped description under it, a
// control at the right centred above the bottom divider. Its height follows the description:
// max(23 + description, control) + 25.
Item {
    id: root

    property string title: ""
    property string description: ""
    property real control_width: 0
    property real control_height: 0
    property bool show_divider: true
    default property alias control: control_slot.data

    readonly property real text_width: width - (control_width > 0 ? control_width + 16 : 0)
    readonly property real description_height: description !== "" ? description_text.preferred_height : 0

    height: SettingsLogic.setting_row_height(description_height, description !== "", control_height)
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
        objectName: "row_title"
        x: 0
        y: 12
        width: root.text_width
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
        objectName: "row_description"
        visible: root.description !== ""
        x: 0
        y: 35
        width: root.text_width
        height: preferred_height
        text: root.description
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.description
    }

    Item {
        id: control_slot
        objectName: "control_slot"
        x: root.width - root.control_width
        y: (root.height - 1 - root.control_height) / 2
        width: root.control_width
        height: root.control_height
    }
}
