import QtQuick
import Vokari.Ui

// A card of the venue page that says what a finished run or a refused start left, with the
// actions it offers at its right edge: a message, an optional failure line under it, and the
// buttons given as its children, each as wide as its label.
Rectangle {
    id: root

    property string message: ""
    property string failure: ""
    // More under the failure line (what it asks the user to copy), as wide as the text.
    property Component detail: null
    default property alias actions: actions_row.data

    readonly property real text_width: Math.max(80, width - 32 - actions_row.width - 12)
    readonly property real text_height: message_text.implicitHeight + (failure !== "" ? 4 + failure_text.implicitHeight : 0)
                                        + (detail_slot.item ? 4 + detail_slot.height : 0)

    implicitHeight: Math.max(text_height, 30) + 24
    height: implicitHeight
    color: Theme.input_background
    border.width: 1
    border.color: failure !== "" ? Theme.danger_border : Theme.border
    radius: 12

    Column {
        x: 16
        y: (root.height - root.text_height) / 2
        width: root.text_width
        spacing: 4
        Text {
            id: message_text
            objectName: "offer_message"
            width: parent.width
            text: root.message
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            id: failure_text
            objectName: "offer_failure"
            visible: root.failure !== ""
            width: parent.width
            text: root.failure
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.danger_text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Loader {
            id: detail_slot
            objectName: "offer_detail"
            width: parent.width
            active: root.detail !== null
            visible: active
            sourceComponent: root.detail
        }
    }

    Row {
        id: actions_row
        x: root.width - 16 - width
        y: (root.height - 30) / 2
        height: 30
        spacing: 8
    }
}
