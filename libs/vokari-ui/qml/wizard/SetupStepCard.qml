import QtQuick
import Vokari.Ui

// One requirement or device of an audio step: an icon, a title with an optional grey badge, a
// wrapped description, and at the right an action button or a status pill. Its height follows
// the description; the host draws the frame around a stack of cards.
Item {
    id: root

    property string title: ""
    property bool title_monospace: false
    property string badge_text: ""
    property string description: ""
    property string icon: "card"
    property string status_text: ""
    property bool status_ok: false
    property string action_text: ""
    property bool show_divider: true

    signal action()

    readonly property real divider_height: show_divider ? 1 : 0
    readonly property real button_width: action_measure.implicitWidth + 26
    readonly property real pill_width: pill_text.preferred_width + (status_ok ? 34 : 18)
    readonly property real trailing_width: action_text !== "" ? button_width : status_text !== "" ? pill_width : 0
    readonly property real content_width: width - 62 - (trailing_width > 0 ? trailing_width + 12 : 0)
    readonly property real title_width: content_width - (badge_text !== "" ? badge_label.preferred_width + 24 : 0)
    // A device name (the monospace title) is what the user looks for in the meeting app: one
    // too long for its line wraps whole and the card grows; any other title keeps one line.
    readonly property real title_height: title_monospace ? Math.max(21, title_text.preferred_height) : 21
    readonly property real natural_height: Math.max(description_text.preferred_height + title_height, 30) + 20 + divider_height

    height: natural_height
    implicitHeight: natural_height
    implicitWidth: action_text !== "" ? action_measure.implicitWidth : 0

    Rectangle {
        objectName: "divider"
        visible: root.show_divider
        y: root.height - 1
        width: root.width
        height: 1
        color: Theme.border
    }

    CardIcon {
        objectName: "icon"
        icon: root.icon
        x: 16
        y: (root.height - root.divider_height - 18) / 2
    }

    ParagraphText {
        id: title_text
        objectName: "title"
        x: 46
        y: 10
        width: root.title_width
        height: root.title_height
        text: root.title
        font_size: 14
        font_family: root.title_monospace ? DeviceFont.family(root.title) : ""
        wrap: root.title_monospace ? Text.WrapAtWordBoundaryOrAnywhere : Text.NoWrap
        overflow: root.title_monospace ? Text.ElideNone : Text.ElideRight
        vertical_alignment: Text.AlignVCenter
    }

    Rectangle {
        objectName: "badge"
        visible: root.badge_text !== ""
        x: 46 + Math.min(title_text.preferred_width, root.title_width) + 8
        y: 10
        width: badge_label.preferred_width + 16
        height: 20
        radius: 10
        color: Theme.background_sunken

        ParagraphText {
            id: badge_label
            x: 8
            width: preferred_width
            height: 20
            text: root.badge_text
            font_size: 12
            color: Theme.text_muted
            vertical_alignment: Text.AlignVCenter
        }
    }

    ParagraphText {
        id: description_text
        objectName: "description"
        x: 46
        y: 10 + root.title_height
        width: root.content_width
        height: preferred_height
        text: root.description
        font_size: 12
        wrap: Text.WordWrap
        color: Theme.text_muted
    }

    Text {
        id: action_measure
        visible: false
        text: root.action_text
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 500
        Accessible.ignored: true
    }

    Loader {
        objectName: "action_slot"
        active: root.action_text !== ""
        x: root.width - root.button_width - 16
        y: (root.height - root.divider_height - 30) / 2
        sourceComponent: Button {
            objectName: "action_button"
            kind: "secondary"
            width: root.button_width
            height: 30
            font_size: 13
            text: root.action_text
            onClicked: root.action()
        }
    }

    Rectangle {
        objectName: "status_pill"
        visible: root.status_text !== ""
        x: root.width - root.pill_width - 16
        y: (root.height - root.divider_height - 24) / 2
        width: root.pill_width
        height: 24
        radius: 12
        color: root.status_ok ? Theme.success_tint : Theme.warning_tint

        VectorPath {
            objectName: "status_check"
            visible: root.status_ok
            x: 9
            y: 6
            width: 12
            height: 12
            view_size: Qt.size(24, 24)
            path: "M 5 12 L 10 17 L 19 7"
            stroke_width: 1.7
            stroke_color: Theme.success
            fill_color: "transparent"
            Accessible.ignored: true
        }
        ParagraphText {
            id: pill_text
            objectName: "status_text"
            x: root.status_ok ? 25 : 9
            width: preferred_width
            height: 24
            text: root.status_text
            font_size: 12
            color: root.status_ok ? Theme.success_text : Theme.warning_text
            vertical_alignment: Text.AlignVCenter
        }
    }
}
