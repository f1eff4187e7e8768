import QtQuick
import Vokari.Ui

// The wallet: the available balance on one line, its breakdown wrapped under it, a red notice
// while the funds fall short, and the top-up button; a separator along the bottom.
Item {
    id: root

    property string available_text: ""
    property string breakdown_text: ""
    property bool insufficient: false
    property bool busy: false

    signal top_up()

    readonly property real text_width: Math.max(0, width - (insufficient ? 250 : 112))

    height: breakdown_text === "" ? 55 : Math.max(breakdown.preferred_height + 23, 30) + 25
    implicitHeight: height

    Rectangle {
        objectName: "separator"
        x: 0
        y: root.height - 1
        width: root.width
        height: 1
        color: Theme.border
    }

    ParagraphText {
        objectName: "available_line"
        x: 0
        y: 12
        width: root.text_width
        height: 21
        text: root.available_text
        font_size: 14
        color: Theme.text
        overflow: Text.ElideRight
    }

    ParagraphText {
        id: breakdown
        objectName: "breakdown_line"
        visible: root.breakdown_text !== ""
        x: 0
        y: 35
        width: root.text_width
        height: preferred_height
        text: root.breakdown_text
        font_size: 12
        color: Theme.text_muted
        wrap: Text.Wrap
    }

    Loader {
        objectName: "insufficient_slot"
        active: root.insufficient
        x: root.width - 234
        y: 12
        width: 126
        height: 21
        sourceComponent: ParagraphText {
            objectName: "insufficient_notice"
            text: UiText.pick("余额不足", "Insufficient balance")
            font_size: 12
            color: Theme.danger
            vertical_alignment: Text.AlignVCenter
        }
    }

    Button {
        objectName: "top_up_button"
        x: root.width - 96
        y: (root.height - 31) / 2
        width: 96
        height: 30
        kind: "primary"
        text: UiText.pick("充值", "Top up")
        enabled: !root.busy
        onClicked: root.top_up()
    }
}
