import QtQuick
import Vokari.Ui

// One line of the meeting-app device table: the role, the device name in monospace and, where
// the platform lets the user type it in, a button that copies the whole name. The user picks the
// name in the meeting app, so it is shown whole: a long one wraps and the row grows.
Item {
    id: root

    property string label: ""
    property string device_name: ""
    property bool show_divider: true
    property bool show_copy_button: true
    // False when the row reads a phrase instead of a device (the headphones case): nothing to copy.
    // It is still drawn in the names' face, as the route box above it draws it.
    property bool names_device: true
    readonly property bool copy_shown: show_copy_button && names_device
    property real row_width: 0

    signal copy_clicked()

    readonly property real button_width: copy_measure.implicitWidth + 50
    // The role column is 112 wide, wider when a label needs it ("Meeting microphone"); the table
    // gives every row the widest row's column, so that the names line up.
    readonly property real label_needed: Math.max(112, Math.ceil(label_measure.implicitWidth))
    property real label_width: label_needed
    readonly property real name_x: 16 + label_width + 12
    readonly property real name_width: row_width - name_x - 16 - (copy_shown ? button_width + 12 : 0)

    width: row_width
    height: Math.max(52, Math.ceil(name_text.preferred_height) + 24)
    implicitWidth: copy_measure.implicitWidth

    Rectangle {
        objectName: "divider"
        visible: root.show_divider
        y: root.height - 1
        width: root.row_width
        height: 1
        color: Theme.border
    }
    ParagraphText {
        objectName: "label"
        x: 16
        width: root.label_width
        height: root.height
        text: root.label
        font_size: 13
        color: Theme.text_muted
        vertical_alignment: Text.AlignVCenter
    }
    ParagraphText {
        id: name_text
        objectName: "device_name"
        x: root.name_x
        width: root.name_width
        height: root.height
        text: root.device_name
        font_size: 14
        font_family: DeviceFont.family(root.device_name)
        wrap: Text.WrapAtWordBoundaryOrAnywhere
        vertical_alignment: Text.AlignVCenter
    }
    Text {
        id: label_measure
        visible: false
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        Accessible.ignored: true
    }
    Text {
        id: copy_measure
        visible: false
        text: UiText.pick("复制", "Copy")
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: 500
        Accessible.ignored: true
    }
    Button {
        objectName: "copy_button"
        visible: root.copy_shown
        enabled: root.copy_shown
        kind: "ghost"
        x: root.row_width - root.button_width - 16
        y: (root.height - height) / 2
        width: root.button_width
        height: 30
        font_size: 13
        icon: "copy"
        text: copy_measure.text
        onClicked: root.copy_clicked()
    }
}
