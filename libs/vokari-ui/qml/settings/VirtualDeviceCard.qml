import QtQuick
import Vokari.Ui

// A virtual audio device and its state: card icon, the device name in monospace, a sentence, and
// a status badge at the right, green while `ready`, amber otherwise.
Item {
    id: root

    property string title: ""
    property string description: ""
    property string status_text: ""
    property bool ready: false

    // The badge fits the status as shown, in the interface language.
    readonly property string shown_status: RuntimeTextBridge.translate(root.status_text, RuntimeTextBridge.revision)
    readonly property real label_width: badge_measure.implicitWidth
    readonly property real badge_width: label_width + 32
    readonly property real text_width: width - 50 - badge_width

    height: Math.max(description_text.preferred_height + 23, 24) + 25
    implicitHeight: height

    Text {
        id: badge_measure
        visible: false
        text: root.shown_status
        font.pixelSize: 12
        font.weight: 500
    }

    CardIcon {
        x: 0
        y: (root.height - 1 - 18) / 2
        icon: "card"
        color: Theme.text
    }

    ParagraphText {
        objectName: "card_title"
        x: 34
        y: 12
        width: root.text_width
        height: 21
        text: root.title
        font_size: 14
        font_family: DeviceFont.family(root.title)
        color: Theme.text
        overflow: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: root.title
    }
    ParagraphText {
        id: description_text
        objectName: "card_description"
        x: 34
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

    Rectangle {
        objectName: "status_badge"
        x: root.width - root.badge_width
        y: (root.height - 1 - 24) / 2
        width: root.badge_width
        height: 24
        radius: 12
        color: root.ready ? Theme.success_tint : Theme.warning_tint

        Rectangle {
            x: 10
            y: 9
            width: 6
            height: 6
            radius: 3
            color: root.ready ? Theme.success : Theme.warning
        }
        Text {
            objectName: "card_status_label"
            x: 22
            width: root.label_width
            height: 24
            text: root.shown_status
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: 500
            color: root.ready ? Theme.success_text : Theme.warning_text
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Rectangle {
        x: 0
        y: root.height - 1
        width: root.width
        height: 1
        color: Theme.border
    }
}
