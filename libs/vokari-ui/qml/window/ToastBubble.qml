import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// The toast: a bubble 96 px above the window's bottom edge, centred, inverted against the window's
// colours. It has no timer: whoever writes the toast text clears it. It stands in a popup of the
// window's overlay, below the dialogs' popups above its layer; the popup is not modal, has no
// area of its own (so a press on the bubble still reaches what lies beneath) and never takes the
// keyboard, and it hides the moment its text is cleared.
Item {
    id: root

    // The toast's text and the window's size, or nothing once the window is gone (the lengths then
    // count it as 0 by 0).
    required property ShellState shell
    readonly property string message: shell ? shell.toast_display_text : ""
    readonly property real window_width: shell ? Window.width : 0
    readonly property real window_height: shell ? Window.height : 0

    readonly property real bubble_width: Math.min(Math.ceil(message_text.preferred_width) + 28, window_width - 64)
    readonly property real bubble_height: message_text.preferred_height + 16

    anchors.fill: parent

    Toolkit.Popup {
        objectName: "toast_popup"
        parent: root
        x: 0
        y: 0
        width: 0
        height: 0
        padding: 0
        background: null
        modal: false
        dim: false
        focus: false
        closePolicy: Toolkit.Popup.NoAutoClose
        z: 20
        visible: root.message !== ""

        BoxShadow {
            objectName: "toast_shadow"
            x: bubble.x - extent
            y: bubble.y - extent
            width: bubble.width + 2 * extent
            height: bubble.height + 2 * extent
            color: Theme.shadow
            radius: 10
            blur: 12
            offset_y: 4
        }

        Rectangle {
            id: bubble
            objectName: "toast_bubble"
            // On a whole pixel, so that every scene graph backend draws its rounded edges alike.
            x: Math.round((root.window_width - width) * 0.5)
            y: root.window_height - root.bubble_height - 96
            width: root.bubble_width
            height: root.bubble_height
            radius: 10
            color: Theme.text

            ParagraphText {
                id: message_text
                objectName: "toast_text"
                x: 14
                y: 8
                width: bubble.width - 28
                height: preferred_height
                text: root.message
                font_size: 13
                line_height: 19.5
                wrap: Text.WordWrap
                horizontal_alignment: Text.AlignHCenter
                color: Theme.window_background
                Accessible.role: Accessible.StaticText
                Accessible.name: root.message
            }
        }
    }
}
