import QtQuick
import Vokari.Ui

// One row of the account page: a one-line title, a wrapped description under it and a button at
// the right edge, with an optional 1 px divider at the bottom. The text column keeps 16 px free
// before the button; the row grows with the description and keeps the button centred.
Item {
    id: root

    property string title: ""
    property string description: ""
    property string action_text: ""
    property string action_icon: ""
    property real button_width: 96
    // Bordered by default: a row's action reads as a button among the page's texts.
    property string button_kind: "secondary"
    property bool button_enabled: true
    property bool show_divider: true
    // Centre the button in the height above the divider (true) or in the whole row.
    property bool centre_above_divider: true
    // While not 0, a click within this many milliseconds of the last accepted one is dropped.
    property int repeat_quiet_ms: 0

    signal activated()

    readonly property real divider_height: show_divider ? 1 : 0
    readonly property real text_width: Math.max(0, width - button_width - 16)
    readonly property real description_height: description === "" ? 0 : description_text.preferred_height

    height: (description === "" ? 54 : Math.max(description_height + 23, 30) + 24) + divider_height
    implicitHeight: height

    function activate() {
        if (!button.enabled)
            return
        if (repeat_quiet_ms > 0) {
            if (quiet.running)
                return
            quiet.interval = repeat_quiet_ms
            quiet.start()
        }
        activated()
    }

    Timer {
        id: quiet
        objectName: "repeat_quiet"
        repeat: false
    }

    Rectangle {
        objectName: "divider"
        visible: root.show_divider
        x: 0
        y: root.height - 1
        width: root.width
        height: 1
        // Blended (alpha 254/255, the same colour to the eye): the software renderer, which draws
        // the window on a machine without a GPU, repaints the dialog's blended card wherever the
        // window beneath it changes (the workspace's billing buttons as the service mode changes)
        // but not an opaque item standing on the card, so an opaque line was painted over there.
        color: Qt.rgba(Theme.border.r, Theme.border.g, Theme.border.b, 254 / 255)
    }

    ParagraphText {
        objectName: "title"
        x: 0
        y: 12
        width: root.text_width
        height: 21
        text: root.title
        font_size: 14
        color: Theme.text
        overflow: Text.ElideRight
    }

    ParagraphText {
        id: description_text
        objectName: "description"
        visible: root.description !== ""
        x: 0
        y: 35
        width: root.text_width
        height: root.description_height
        text: root.description
        font_size: 12
        color: Theme.text_muted
        wrap: Text.Wrap
    }

    Button {
        id: button
        objectName: "button"
        x: root.width - root.button_width
        y: ((root.centre_above_divider ? root.height - root.divider_height : root.height) - 30) / 2
        width: root.button_width
        height: 30
        kind: root.button_kind
        text: root.action_text
        icon: root.action_icon
        enabled: root.button_enabled
        onClicked: root.activate()
    }
}
