import QtQuick
import Vokari.Ui

// One usage record as a rounded card: start time and direction with the Token total, then the
// service, minutes and status with a button that shows or hides the Token details. The record's
// texts come built in the language of their time and are shown as they are.
Rectangle {
    id: root

    property string total_text: ""
    property string detail_text: ""
    property string time_text: ""
    property string summary_text: ""
    property bool expanded: false

    // The details button: the host shows or hides the details.
    signal toggled()

    readonly property real inner_width: Math.max(0, width - 28)

    height: expanded ? 102 + details.preferred_height : 88
    implicitHeight: height
    radius: 12
    color: Theme.window_background
    border.width: 1
    border.color: Theme.border

    ParagraphText {
        objectName: "time_text"
        x: 14
        y: 14
        width: Math.max(0, root.inner_width - total.width - 12)
        height: 24
        text: root.time_text
        font_size: 12
        color: Theme.text_muted
        overflow: Text.ElideRight
    }

    ParagraphText {
        id: total
        objectName: "total_text"
        x: 14 + root.inner_width - width
        y: 14
        width: preferred_width
        height: 24
        text: root.total_text
        font_size: 16
        font_weight: 600
        color: Theme.text
    }

    // The status at its end is what the record is worth: a narrow card wraps it onto a second
    // line, which the card has room for under the button, and cuts only what does not fit there.
    ParagraphText {
        objectName: "summary_text"
        x: 14
        y: 45
        width: Math.max(0, root.inner_width - 104 - 12)
        height: 2 * line_height
        text: root.summary_text
        font_size: 12
        color: Theme.text_muted
        wrap: Text.Wrap
        overflow: Text.ElideRight
    }

    Button {
        objectName: "details_button"
        x: 14 + root.inner_width - 104
        y: 45
        width: 104
        height: 28
        kind: "ghost"
        text: root.expanded ? UiText.pick("收起明细", "Hide details") : UiText.pick("Token 明细", "Token details")
        onClicked: root.toggled()
    }

    ParagraphText {
        id: details
        objectName: "detail_text"
        visible: root.expanded
        x: 14
        y: 80
        width: root.inner_width
        height: root.expanded ? preferred_height : 0
        text: root.detail_text
        font_size: 12
        color: Theme.text_muted
        wrap: Text.Wrap
    }
}
