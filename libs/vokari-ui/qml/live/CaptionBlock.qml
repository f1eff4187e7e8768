import QtQuick
import Vokari.Ui

// One utterance: the speaker and the time on top; below, the main text and a row pairing a language
// badge with the second text. The user's own speech sits in a grey bubble on the right, at most 78 %
// wide; the other side's runs flush left. An empty translation is pending.
Rectangle {
    id: root
    objectName: "CaptionBlock"

    property bool mine: false
    property string original: ""
    property string translation: ""
    property string speaker_label: ""
    property string time_text: ""
    property string peer_badge: "EN"
    property string own_badge: "ZH"

    readonly property bool pending: translation === ""
    readonly property string pending_text: UiText.pick("正在翻译", "Translating")
    readonly property real inset: mine ? 16 : 0
    readonly property string badge: mine ? own_badge : peer_badge
    readonly property real badge_width: badge_text.implicitWidth + 12
    readonly property color primary: Theme.text
    readonly property color grey: Theme.text_muted
    readonly property string main_text: mine ? original : (pending ? pending_text : translation)
    readonly property string second_text: mine ? (pending ? pending_text : translation) : original
    readonly property bool main_caret: !mine && pending
    readonly property bool second_caret: mine && pending
    readonly property real bubble_width: mine
        ? Math.min(0.78 * width, Math.max(main.preferred_width, badge_width + 8 + second.preferred_width + (pending ? 5 : 0)) + 32)
        : width
    readonly property real inner_width: Math.max(bubble_width - 2 * inset, 0)
    readonly property real second_row_height: Math.max(second.preferred_height, 21)
    readonly property real bubble_height: (mine ? 10 : 0) + main.preferred_height + 4 + second_row_height + (mine ? 10 : 0)

    color: "transparent"
    height: 22 + bubble_height + 24

    Row {
        id: header_row
        objectName: "header_row"
        x: root.mine ? root.width - width : 0
        height: 18
        spacing: 8
        // The user's own rows read "time  Me" against the right edge, the other side's
        // "Them  time" from the left: one time line either way.
        layoutDirection: root.mine ? Qt.RightToLeft : Qt.LeftToRight
        Text {
            objectName: "speaker_label"
            height: 18
            text: root.speaker_label !== "" ? root.speaker_label : root.mine ? UiText.pick("我", "Me") : UiText.pick("对方", "Them")
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: 600
            color: root.primary
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        CaptionMonoLine {
            objectName: "caption_time"
            visible: root.time_text !== ""
            text: root.time_text
        }
    }

    Rectangle {
        id: bubble
        objectName: "bubble"
        x: root.width - root.bubble_width
        y: 22
        width: root.bubble_width
        height: root.bubble_height
        radius: root.mine ? 18 : 0
        border.width: 0
        color: root.mine ? (Theme.divider) : "transparent"

        ParagraphText {
            id: main
            objectName: "main_text"
            x: root.inset
            y: root.mine ? 10 : 0
            width: root.inner_width
            height: preferred_height
            text: root.main_text
            font_size: 16
            line_height: 25.6
            wrap: Text.WordWrap
            color: root.main_caret ? root.grey : root.primary
            show_caret: root.main_caret
        }
        Item {
            objectName: "second_row"
            x: root.inset
            y: main.y + main.height + 4
            width: root.inner_width
            height: root.second_row_height
            Rectangle {
                objectName: "badge_box"
                y: 2
                width: root.badge_width
                height: 18
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: Theme.border
                Text {
                    id: badge_text
                    objectName: "badge_text"
                    x: (root.badge_width - implicitWidth) / 2
                    y: (18 - implicitHeight) / 2
                    text: root.badge
                    textFormat: Text.PlainText
                    font.family: "monospace"
                    font.pixelSize: 10
                    color: root.grey
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            ParagraphText {
                id: second
                objectName: "second_text"
                x: root.badge_width + 8
                width: Math.max(parent.width - root.badge_width - 8, 0)
                height: parent.height
                text: root.second_text
                font_size: 14
                wrap: Text.WordWrap
                color: root.grey
                show_caret: root.second_caret
            }
        }
    }
}
