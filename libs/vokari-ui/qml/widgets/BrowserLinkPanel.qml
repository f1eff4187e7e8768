import QtQuick
import Vokari.Ui

// Shown when the system browser could not open a page: a sentence, the address in a read-only
// field to select and copy, and two buttons to copy it or to try the browser again. The sentence
// says that the browser failed, so the page's notice line need not say it again.
Item {
    id: root

    property string link: ""
    property string message: UiText.pick("无法打开系统浏览器。可复制以下链接并在浏览器中打开：",
                                          "The system browser could not be opened. Copy this link and open it in a browser:")
    property string link_label: UiText.pick("网页链接", "Page link")
    property bool busy: false
    // The typeface of the host screen; empty keeps the application's.
    property string font_family: ""

    signal copy_link(string link)
    signal reopen_browser()

    // Empty where the host's own line already says why the link shows.
    readonly property real field_y: message === "" ? 0 : 16 + message_text.height + 6
    // A host that sizes the panel (a column's block) gives it this height.
    implicitHeight: field_y + 38 + 6 + 30

    ParagraphText {
        id: message_text
        objectName: "link_message"
        x: 0
        y: 16
        visible: root.message !== ""
        width: root.width
        height: preferred_height
        text: root.message
        font_size: 12
        font_family: root.font_family
        color: Theme.text_muted
        wrap: Text.Wrap
    }

    TextField {
        id: field
        objectName: "link_field"
        x: 0
        y: root.field_y
        width: Math.max(root.width, 160)
        height: 38
        text: root.link
        read_only: true
        elide_at_rest: true
        accessible_label: root.link_label
        font_family: root.font_family
    }

    Button {
        objectName: "copy_link_button"
        x: 0
        y: field.y + field.height + 6
        width: 96
        height: 30
        kind: "secondary"
        font_family: root.font_family
        text: UiText.pick("复制链接", "Copy link")
        onClicked: root.copy_link(root.link)
    }

    Button {
        objectName: "reopen_button"
        x: 104
        y: field.y + field.height + 6
        width: 96
        height: 30
        kind: "primary"
        font_family: root.font_family
        text: UiText.pick("重试打开", "Open again")
        enabled: !root.busy
        onClicked: root.reopen_browser()
    }
}
