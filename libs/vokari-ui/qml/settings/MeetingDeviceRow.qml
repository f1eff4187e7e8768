import QtQuick
import Vokari.Ui

// A device the meeting application must use: its role at the left, the device name in monospace
// at the right and, off Windows, the shared copy button that puts the name on the clipboard (Linux
// keeps the Windows layout but is not Windows: its meeting apps list the cables by their own names).
Item {
    id: root

    required property MainWindowInterface window
    // The meeting speaker's line (the listen source) instead of the meeting microphone's.
    property bool listen: false
    property string label: ""
    property bool show_rule: !listen

    // The microphone line names the virtual microphone, never the physical one: the meeting would
    // get untranslated speech. The venue's own capture and playback devices are not the meeting
    // app's, so the page shows the same devices whichever screen opened it.
    readonly property string value: !window ? ""
        : listen ? window.devices.listen_source_label : window.devices.meeting_microphone_label
    readonly property bool show_copy: (!window || !window.shell.windows_platform || window.shell.linux_platform)
                                      && (!window || copy_name !== "")
    // The device name alone, which the copy button copies; empty where the line names no device.
    readonly property string copy_name: !window ? ""
        : listen ? window.devices.meeting_speaker_copy_name : window.devices.meeting_microphone_copy_name
    readonly property real button_width: caption_measure.implicitWidth + 50
    readonly property real button_gap: show_copy ? button_width + 16 : 0
    // A name longer than the room beside its role goes on in further lines, whole: the user
    // types or copies it into the meeting app.
    readonly property real value_room: Math.max(0, width - label_text.implicitWidth - 16 - button_gap)
    readonly property real value_width: Math.min(value_measure.implicitWidth, value_room)
    readonly property int value_lines: Math.max(1, value_text.lineCount)

    objectName: listen ? "MeetingSpeakerDeviceRow" : "MeetingMicrophoneDeviceRow"
    height: (show_rule ? 55 : 54) + (value_lines - 1) * 21
    implicitHeight: height

    Text {
        id: caption_measure
        visible: false
        text: UiText.pick("复制", "Copy")
        font.pixelSize: 13
        font.weight: 500
    }

    Text {
        id: label_text
        objectName: "meeting_device_role"
        x: 0
        y: 16.5
        height: 21
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: Theme.text
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Text {
        id: value_text
        objectName: "meeting_device_value"
        x: root.width - root.button_gap - root.value_width
        y: 16.5
        width: root.value_width
        height: root.value_lines * 21
        text: root.value
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.family: DeviceFont.family(root.value)
        color: Theme.text
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: 21
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        id: value_measure
        visible: false
        text: root.value
        textFormat: Text.PlainText
        font: value_text.font
    }

    // The copy button sits at y 12 of the row; the shared copy row places it 11 (10.5 for the
    // listen line) below its own top.
    Loader {
        objectName: "copy_slot"
        active: root.show_copy
        x: root.width - root.button_width
        y: root.listen ? 1.5 : 1
        sourceComponent: DeviceCopyRow {
            window: root.window
            listen: root.listen
            venue_devices: false
        }
    }

    Rectangle {
        visible: root.show_rule
        x: 0
        y: root.height - 1
        width: root.width
        height: 1
        color: Theme.border
    }
}
