pragma ComponentBehavior: Bound
import QtQuick
import Vokari.Ui

// The translated voice of each service that keeps its own: Qwen's field above Doubao's. A field
// shows the service's current voice and opens or closes the window's list overlay with that
// service's voices; the choice itself is made in the overlay.
Item {
    id: root

    // The voices and the overlay's state, the devices' list kind and the running session; each
    // null before a host hands it in.
    required property VoicesState voices
    required property DevicesState devices
    required property SessionState session
    required property DevicesController devices_controller
    signal refocus_requested()
    // A field is about to open the list, which drops from `field`.
    signal list_opening(Item field)

    readonly property bool open: voices && devices ? devices.list_overlay_open && devices.list_overlay_kind > 0 : false
    readonly property bool doubao_list: devices ? devices.list_overlay_kind === WindowEnums.InSettingsDoubao : false
    readonly property bool fields_enabled: !session || !session.session_active
    readonly property string clone_note: UiText.pick("按每路输入实时克隆说话人音色，无需预先创建",
                                                     "Clone each input speaker in real time; no pre-created voice is needed")

    // Tab out of the Doubao field: on to the Qwen clone-voice card.
    signal focus_after()

    function focus_doubao_field() {
        doubao_field.focus_field()
    }

    // Opens the field's list, or closes the overlay whichever field asks.
    function toggle_list(is_doubao) {
        if (!voices || !devices || !devices_controller)
            return
        if (!devices.list_overlay_open)
            list_opening((is_doubao ? doubao_field : qwen_field).box)
        devices_controller.toggle_settings_voice_list(is_doubao ? WindowEnums.InSettingsDoubao : WindowEnums.InSettingsQwen)
    }

    objectName: "VoiceChoiceSection"
    height: qwen_field.height + doubao_field.height
    implicitHeight: height

    DeviceChoiceRow {
        id: qwen_field
        objectName: "QwenVoiceField"
        x: 0
        y: 0
        width: root.width
        enabled: root.fields_enabled
        intercept_tab: true
        label: UiText.pick("千问音色", "Qwen voice")
        description: root.voices && root.voices.qwen_realtime_clone_selected
                     ? root.clone_note
                     : UiText.pick("切换后请重新开始翻译；两路译声使用同一音色",
                                   "Restart translation after switching; both directions share one voice")
        value: root.voices ? root.voices.qwen_voice_text : ""
        open: root.open && !root.doubao_list
        onChoose_clicked: root.toggle_list(false)
        onTab_pressed: (backward) => {
            if (backward)
                root.refocus_requested()
            else
                doubao_field.focus_field()
        }
    }

    DeviceChoiceRow {
        id: doubao_field
        objectName: "DoubaoVoiceField"
        x: 0
        y: qwen_field.height
        width: root.width
        enabled: root.fields_enabled
        intercept_tab: true
        label: UiText.pick("豆包音色", "Doubao voice")
        description: root.voices && root.voices.doubao_realtime_clone_selected
                     ? root.clone_note
                     : UiText.pick("固定音色用于中文或英语译声；两路译声使用同一音色",
                                   "Fixed voices support Chinese or English; both directions use the same voice")
        value: root.voices ? root.voices.doubao_voice_text : ""
        open: root.open && root.doubao_list
        onChoose_clicked: root.toggle_list(true)
        onTab_pressed: (backward) => {
            if (backward)
                qwen_field.focus_field()
            else
                root.focus_after()
        }
    }

}
