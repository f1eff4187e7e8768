import QtQuick
import Vokari.Ui

// The read-only form of the listen-source row: the meeting audio comes over the fixed route from
// the virtual meeting speaker.
Item {
    id: root

    readonly property string title: UiText.pick("对方音频来源", "Other-side audio source")
    readonly property string description: UiText.pick("会议扬声器固定路由", "Fixed meeting speaker route")

    objectName: "MeetingBusRouteRow"
    height: Math.max(description_text.preferred_height + 23, 21) + 25
    implicitHeight: height

    ParagraphText {
        x: 0
        y: 12
        width: root.width - 276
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
        x: 0
        y: 35
        width: root.width - 276
        height: preferred_height
        text: root.description
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.description
    }
    Text {
        objectName: "route_device"
        x: root.width - 260
        y: (root.height - 1 - 21) / 2
        width: 260
        height: 21
        text: "VokariMeetingBus"
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: Theme.text
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Rectangle {
        x: 0
        y: root.height - 1
        width: root.width
        height: 1
        color: Theme.border
    }
}
