import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// A copy button in a device line of the console (shown where the Windows flag is clear). The
// microphone row copies the device the meeting application must take as its microphone: the
// virtual cable's output, never the physical microphone, whose speech is untranslated. The
// listen-source row copies the chosen listen source.
Item {
    id: root

    // The window whose states the row shows and whose actions it runs; a hosting panel hands it
    // in once the row exists, so it is null until then.
    property MainWindowInterface window: null
    // The listen-source row instead of the microphone row.
    property bool listen: false
    // In venue mode the venue's capture and output devices (the console's lines); off, always
    // the meeting app's devices (the audio page).
    property bool venue_devices: true
    readonly property bool venue: venue_devices && window !== null && window.session.session_mode === WindowEnums.Venue

    readonly property real caption_width: measure.implicitWidth
    // Only a device name is copied: a line that names none (a sentence about the headphones, a
    // device never seen) has no button.
    readonly property bool button_shown: (!window || window.session.session_mode === WindowEnums.Venue || !window.shell.windows_platform || !window.devices.virtual_cable_missing)
                                         && (!window || copy_value !== "")
    readonly property string copy_value: !window ? ""
        : listen ? (venue ? window.venue.venue_listen_source_label : window.devices.meeting_speaker_copy_name)
        : (venue ? window.venue.venue_speak_input_label : window.devices.meeting_microphone_copy_name)

    objectName: listen ? "ListenSourceCopyRow" : "MicrophoneCopyRow"
    width: caption_width + 50
    height: listen ? 51 : 52
    implicitWidth: width
    implicitHeight: height
    Layout.minimumWidth: width
    Layout.maximumWidth: width
    Layout.minimumHeight: height
    Layout.maximumHeight: height

    // Measures the caption; never drawn, never hit.
    Item {
        width: 0
        height: 0
        visible: false
        Text {
            id: measure
            text: UiText.pick("复制", "Copy")
            font.pixelSize: 13
            font.weight: 500
        }
    }

    Loader {
        objectName: "copy_button"
        active: root.button_shown
        y: root.listen ? 10.5 : 11
        sourceComponent: Button {
            objectName: "DeviceCopyButton"
            kind: "ghost"
            width: root.caption_width + 50
            height: 30
            icon: "copy"
            text: UiText.pick("复制", "Copy")
            onClicked: if (root.window) root.window.settings_controller.copy_text(root.copy_value)
        }
    }
}
