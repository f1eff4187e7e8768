pragma ComponentBehavior: Bound
import QtQuick
import Vokari.Ui

// The volume of the program's own playback to the user's speaker, 0 to 100 %. Every step of a
// drag reaches the application, which applies and saves it at once.
Item {
    id: root

    required property MainWindowInterface window

    readonly property bool english: window ? window.shell.english_ui : false
    readonly property int volume: window ? window.devices.speaker_volume : 0
    readonly property string hint: english ? "0% mutes Vokari; translation and text continue"
                                           : "0% 仅静音 Vokari，翻译与文本继续输出"
    readonly property string title: english ? "Speaker volume" : "扬声器音量"

    // Shows each value the slider reports and hands it to the application.
    function take(value) {
        if (window)
            window.devices_controller.set_speaker_volume(value)
    }

    objectName: "SpeakerVolumeRow"
    height: SettingsLogic.setting_row_height(hint_text.preferred_height, hint !== "", 28)
    implicitHeight: height

    ParagraphText {
        objectName: "volume_title"
        x: 0
        y: 12
        width: root.width - 256
        height: 21
        text: root.title
        font_size: 14
        color: Theme.text
        overflow: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: root.title
    }

    ParagraphText {
        id: hint_text
        objectName: "volume_hint"
        x: 0
        y: 35
        width: root.width - 256
        height: preferred_height
        text: root.hint
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: root.hint
    }

    Item {
        objectName: "slider_area"
        x: root.width - 240
        y: (root.height - 28) / 2
        width: 240
        height: 28

        ThemedSlider {
            id: slider
            objectName: "VolumeSlider"
            x: 0
            width: 182
            height: 28
            from: 0
            to: 100
            stepSize: 0
            value: root.volume
            Accessible.name: root.title
            onMoved: root.take(value)
        }

        Text {
            objectName: "speaker_volume_label"
            x: 194
            width: 46
            height: 28
            text: SettingsLogic.volume_label(root.volume, root.english)
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.text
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
