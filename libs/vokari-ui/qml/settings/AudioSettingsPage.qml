import QtQuick
import Vokari.Ui

// The audio page: the user's microphone and speakers, the speaker volume (Windows), the other
// side's source, the virtual devices and the Hi-Fi Cable, the devices the meeting application
// must use, and the translated voice of each service. It lists no devices itself: its rows show
// the window's current choices and open the shared device picker.
SettingsPageFrame {
    id: root

    required property MainWindowInterface window
    required property SettingsState settings_state

    // Asks the settings window to take the keyboard focus back to its close button.
    signal refocus_requested()
    // Its voice field opens the voice list, which drops from the field.
    signal voice_list_opening(Item field)

    readonly property DevicesState devices: window ? window.devices : null
    readonly property bool windows: window ? window.shell.windows_platform : false
    readonly property bool english: window ? window.shell.english_ui : false
    readonly property bool cable_missing: window ? window.devices.virtual_cable_missing : false
    readonly property int capture_notice: window ? window.devices.listen_capture_notice : WindowEnums.NoCaptureNotice
    // A note under a device card stands as far from it as the install button does.
    readonly property real note_gap: 12
    readonly property string installed_text: cable_missing ? UiText.pick("未安装", "Not installed") : UiText.pick("已安装", "Installed")

    // Gives the keyboard focus to the Qwen clone-voice card.
    function focus_qwen_clone_card() {
        clone_row.focus_qwen_card()
    }
    function open_picker(capture, output) {
        if (window)
            window.devices_controller.open_settings_device_picker(capture, output)
    }

    objectName: "AudioSettingsPage"

    SettingsSection {
        x: 28
        width: root.block_width
        compact: true
        title: UiText.pick("我说", "What I say")
    }

    DeviceChoiceRow {
        objectName: "MicrophoneChoiceRow"
        x: 28
        width: root.block_width
        label: UiText.pick("我的麦克风", "My microphone")
        description: UiText.pick("用于翻译你自己讲话的输入设备", "Input device used to translate what you say")
        value: root.window ? root.window.devices.chosen_speak_input_name : ""
        show_meter: true
        // No live level with the microphone off (row 0).
        level_active: root.window ? root.window.session.session_active && root.window.devices.speak_input_index > 0 : false
        level: root.window ? root.window.session.mic_level : 0
        onChoose_clicked: root.open_picker(true, false)
    }

    SettingsSection {
        x: 28
        width: root.block_width
        title: UiText.pick("我听", "What I hear")
    }

    DeviceChoiceRow {
        objectName: "SpeakerChoiceRow"
        x: 28
        width: root.block_width
        label: UiText.pick("我的扬声器", "My speakers")
        description: UiText.pick("对方的译声从这里播放给你", "Their translated voice plays here")
        value: root.window ? root.window.devices.chosen_voice_output_name : ""
        onChoose_clicked: root.open_picker(false, true)
    }

    Loader {
        objectName: "speaker_volume_slot"
        x: 28
        // An absent block takes no room (a Loader keeps the size of its last item).
        visible: active
        active: root.windows
        sourceComponent: SpeakerVolumeRow {
            width: root.block_width
            window: root.window
        }
    }

    Loader {
        objectName: "listen_source_slot"
        x: 28
        visible: active
        active: !root.settings_state.meeting_bus_route_fixed
        sourceComponent: DeviceChoiceRow {
            objectName: "ListenSourceRow"
            width: root.block_width
            label: UiText.pick("对方音频来源", "Other-side audio source")
            description: UiText.pick("用于采集会议里对方讲话的设备", "Captures the other side's meeting audio")
            value: root.window ? root.window.devices.chosen_listen_source_name : ""
            onChoose_clicked: root.open_picker(false, false)
        }
    }

    Loader {
        objectName: "meeting_bus_route_slot"
        x: 28
        visible: active
        active: root.settings_state.meeting_bus_route_fixed
        sourceComponent: MeetingBusRouteRow {
            width: root.block_width
        }
    }

    // A source that takes more than the meeting: the user is told where that audio goes.
    Loader {
        objectName: "capture_notice_slot"
        x: 28
        visible: active
        active: root.capture_notice !== WindowEnums.NoCaptureNotice
        sourceComponent: Item {
            width: root.block_width
            height: root.note_gap + capture_note.height
            ParagraphText {
                id: capture_note
                objectName: "CaptureNotice"
                y: root.note_gap
                width: root.block_width
                height: preferred_height
                text: ConsoleLogic.capture_notice_text(root.capture_notice, UiText.english)
                font_size: 12
                color: Theme.warning_text
                wrap: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    SettingsSection {
        x: 28
        width: root.block_width
        title: UiText.pick("虚拟声卡", "Virtual devices")
    }

    Loader {
        objectName: "vb_cable_card_slot"
        x: 28
        visible: active
        active: root.windows
        sourceComponent: VirtualDeviceCard {
            objectName: "VbCableCard"
            width: root.block_width
            title: "VB-CABLE · VB-Audio"
            description: UiText.pick("随 Vokari 提供，自动连接会议麦克风",
                                     "Included with Vokari; connects the meeting microphone automatically")
            status_text: root.window ? root.window.devices.virtual_driver_status_text : ""
            // Colour and text come from the one detected driver state.
            ready: root.window ? root.window.setup.virtual_driver_ready : false
        }
    }

    Loader {
        objectName: "driver_detail_note_slot"
        x: 28
        visible: active
        active: root.windows && root.window.devices.virtual_driver_detail_text !== ""
        sourceComponent: Item {
            width: root.block_width
            height: root.note_gap + detail_note.height
            ParagraphText {
                id: detail_note
                objectName: "VirtualDriverDetailNote"
                y: root.note_gap
                width: root.block_width
                height: preferred_height
                text: root.window.devices.virtual_driver_detail_text
                font_size: 12
                color: Theme.text_muted
                wrap: Text.WordWrap
            }
        }
    }

    Loader {
        objectName: "virtual_mic_card_slot"
        x: 28
        visible: active
        active: !root.windows
        sourceComponent: VirtualDeviceCard {
            objectName: "VirtualMicCard"
            width: root.block_width
            title: "VokariVirtualMic"
            description: UiText.pick("把你的译声送进会议软件的麦克风", "Sends your translated voice into the meeting app's microphone")
            status_text: root.installed_text
            ready: !root.cable_missing
        }
    }

    Loader {
        objectName: "meeting_bus_card_slot"
        x: 28
        visible: active
        active: !root.windows
        sourceComponent: VirtualDeviceCard {
            objectName: "MeetingBusCard"
            width: root.block_width
            title: "VokariMeetingBus"
            description: UiText.pick("把会议里对方的声音交给 Vokari 翻译", "Hands meeting audio to Vokari for translation")
            status_text: root.installed_text
            ready: !root.cable_missing
        }
    }

    Loader {
        objectName: "driver_install_slot"
        x: 28
        visible: active
        // Also for a cable with one of its devices missing: the install adds it.
        active: root.cable_missing && (!root.windows || root.window.devices.virtual_driver_missing
                                       || root.window.devices.virtual_driver_incomplete)
        sourceComponent: DriverInstallSection {
            width: root.block_width
            wizard: root.window ? root.window.wizard_controller : null
        }
    }

    Loader {
        objectName: "terms_note_slot"
        x: 28
        visible: active
        active: root.windows
        sourceComponent: Item {
            width: root.block_width
            height: root.note_gap + terms_note.height
            ParagraphText {
                id: terms_note
                objectName: "VbAudioTermsNote"
                y: root.note_gap
                width: root.block_width
                height: preferred_height
                // Where the sound server carries the cables, none of VB-Audio's drivers or terms is involved.
                text: PlatformInfo.cable_installer === PlatformInfo.SoundServerModules
                      ? (root.english
                         ? "VB-CABLE and Hi-Fi Cable are made here of the sound server's own modules; no VB-Audio driver or licence is involved."
                         : "VB-CABLE 与 Hi-Fi Cable 在这里由声音服务自带的模块构成，不涉及 VB-Audio 的驱动或许可。")
                      : root.english
                      ? "VB-CABLE and Hi-Fi Cable are VB-Audio donationware. Follow the official licensing terms for professional and enterprise use."
                      : "VB-CABLE 与 Hi-Fi Cable 为 VB-Audio Donationware；专业及企业使用请根据官方许可要求购买相应许可证。"
                font_size: 12
                color: Theme.text_muted
                wrap: Text.WordWrap
            }
        }
    }

    Loader {
        objectName: "hifi_cable_slot"
        x: 28
        visible: active
        active: root.windows
        sourceComponent: HifiCableSection {
            width: root.block_width
            window: root.window
        }
    }

    SettingsSection {
        x: 28
        width: root.block_width
        title: UiText.pick("会议软件音频设置", "Meeting app audio settings")
    }

    MeetingDeviceRow {
        x: 28
        width: root.block_width
        window: root.window
        label: root.windows ? (root.english ? "Meeting microphone" : "会议麦克风") : UiText.pick("麦克风", "Microphone")
    }

    MeetingDeviceRow {
        x: 28
        width: root.block_width
        window: root.window
        listen: true
        label: root.windows ? (root.english ? "Meeting speaker" : "会议扬声器") : UiText.pick("扬声器", "Speaker")
    }

    // Where the meeting app's devices are Vokari's own (not the Windows cables), how to set it up.
    Loader {
        objectName: "meeting_routing_note_slot"
        x: 28
        visible: active
        active: !root.windows
        sourceComponent: Column {
            width: root.block_width
            topPadding: root.note_gap
            spacing: 6
            ParagraphText {
                objectName: "MeetingRoutingNote"
                width: root.block_width
                height: preferred_height
                text: UiText.pick("请在腾讯会议把麦克风选为 VokariVirtualMic，扬声器选为 VokariMeetingBus。不要把扬声器选成耳机，也不要选成 VokariVirtualMic。",
                                  "In Tencent Meeting, choose VokariVirtualMic as the microphone and VokariMeetingBus as the speaker. Do not choose your headphones or VokariVirtualMic as the speaker.")
                font_size: 12
                color: Theme.text_muted
                wrap: Text.WordWrap
            }
            ParagraphText {
                objectName: "MeetingSpeakerNote"
                width: root.block_width
                height: preferred_height
                text: UiText.pick("腾讯会议的扬声器应选 VokariMeetingBus。耳机里只有译语。",
                                  "Tencent Meeting's speaker should be VokariMeetingBus. Your headphones carry only the translation.")
                font_size: 12
                color: Theme.text_muted
                wrap: Text.WordWrap
            }
        }
    }

    SettingsSection {
        x: 28
        width: root.block_width
        title: UiText.pick("翻译音色", "Voice")
    }

    ParagraphText {
        objectName: "voice_note"
        x: 28
        width: root.block_width
        height: preferred_height
        text: UiText.pick("千问与豆包分别保存音色，切换服务不会改变另一家的选择",
                          "Qwen and Doubao save their voices separately; switching services keeps both choices")
        font_size: 12
        color: Theme.text_muted
        wrap: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    VoiceChoiceSection {
        id: voice_section
        x: 28
        width: root.block_width
        voices: root.window ? root.window.voices : null
        devices: root.window ? root.window.devices : null
        session: root.window ? root.window.session : null
        devices_controller: root.window ? root.window.devices_controller : null
        onFocus_after: root.focus_qwen_clone_card()
        onRefocus_requested: root.refocus_requested()
        onList_opening: (field) => root.voice_list_opening(field)
    }

    CloneVoiceRow {
        id: clone_row
        x: 28
        width: root.block_width
        window: root.window
        onFocus_before: voice_section.focus_doubao_field()
        onRefocus_requested: root.refocus_requested()
    }

    Loader {
        objectName: "voice_notice_slot"
        x: 28
        visible: active
        active: root.window !== null && (root.window.session.session_active || root.window.voices.voice_settings_error !== "")
        sourceComponent: ParagraphText {
            objectName: "VoiceSettingsNotice"
            readonly property bool session_active: root.window.session.session_active
            width: root.block_width
            height: preferred_height
            text: root.window.voices.voice_settings_notice
            font_size: 12
            // The running session's notice tells how to go on; any other is the error of a choice.
            color: session_active ? Theme.text_muted : Theme.danger
            wrap: Text.WordWrap
        }
    }
}
