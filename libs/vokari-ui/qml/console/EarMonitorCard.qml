import QtQuick
import Vokari.Ui

// The ear monitor's card: the switch, the mix volume with its slider, two notes and the notices.
// It mirrors the window's state and reports every change through its signals.
Rectangle {
    id: root

    property bool monitor_enabled: false
    property int monitor_volume: 15
    property string monitor_error_text: ""
    property bool voice_output_ready: false
    // A volume change that has been previewed but not yet saved.
    property bool change_pending: false
    property int pending_volume: 0

    signal monitor_toggled(bool on)
    signal volume_changed(int percent)
    signal volume_committed(int percent)
    signal close_requested()
    signal dragging_changed(bool dragging)

    readonly property real content_width: Math.max(0, width - 32)
    readonly property color primary_text: Theme.text
    readonly property color secondary_text: Theme.text_muted

    implicitHeight: column.implicitHeight + 32
    height: implicitHeight
    radius: 12
    color: Theme.input_background
    border.width: 1
    border.color: Theme.border

    function preview(value) {
        const v = ConsoleLogic.round_percent(value)
        change_pending = true
        pending_volume = v
        volume_changed(v)
    }
    function commit(value) {
        const v = ConsoleLogic.round_percent(value)
        change_pending = false
        volume_committed(v)
    }
    // A change is saved however it ends: released, cut short by Escape, or the card closing.
    function commit_pending() {
        if (change_pending)
            commit(pending_volume)
    }
    function set_value_action(text) {
        const x = ConsoleLogic.parse_number(text)
        if (x === undefined)
            return
        preview(x)
        commit(x)
    }

    onMonitor_enabledChanged: monitor_switch.checked = monitor_enabled
    onMonitor_volumeChanged: slider.value = monitor_volume
    Component.onCompleted: card_keys.forceActiveFocus(Qt.OtherFocusReason)

    FocusScope {
        id: card_keys
        objectName: "card_keys"
        anchors.fill: parent
        activeFocusOnTab: true
        Keys.priority: Keys.BeforeItem
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Escape) {
                event.accepted = true
                root.commit_pending()
                root.close_requested()
            } else {
                event.accepted = false
            }
        }

        MouseArea {
            objectName: "card_pointer_shield"
            anchors.fill: parent
            onPressed: card_keys.forceActiveFocus(Qt.MouseFocusReason)
        }

        Column {
            id: column
            x: 16
            y: 16
            width: root.content_width
            spacing: 10

            Item {
                objectName: "header_row"
                width: root.content_width
                height: Math.max(22, title.preferred_height)

                ParagraphText {
                    id: title
                    objectName: "title_text"
                    width: Math.max(0, root.content_width - 36)
                    height: parent.height
                    text: UiText.pick("译声耳返", "Translated voice monitor")
                    font_size: 14
                    font_weight: 600
                    color: root.primary_text
                }
                EarMonitorSwitch {
                    id: monitor_switch
                    objectName: "monitor_switch"
                    x: root.content_width - 36
                    checked: root.monitor_enabled
                    onToggled: on => {
                        root.monitor_toggled(on)
                        checked = root.monitor_enabled
                    }
                }
            }

            ParagraphText {
                objectName: "description_text"
                width: root.content_width
                height: preferred_height
                text: UiText.pick("把“我说”的翻译后声音播放到我的扬声器。", "Hear the translated audio from “I speak” on my speakers.")
                font_size: 12
                wrap: Text.WordWrap
                color: root.secondary_text
            }

            Item {
                objectName: "volume_row"
                width: root.content_width
                height: Math.max(volume_label.preferred_height, volume_percent.preferred_height)

                ParagraphText {
                    id: volume_label
                    objectName: "volume_label"
                    width: Math.max(0, root.content_width - volume_percent.width)
                    height: parent.height
                    text: UiText.pick("耳返混入音量", "Monitor mix volume")
                    font_size: 12
                    color: root.primary_text
                }
                ParagraphText {
                    id: volume_percent
                    objectName: "volume_percent"
                    x: root.content_width - width
                    width: preferred_width
                    height: parent.height
                    text: root.monitor_volume + "%"
                    font_size: 12
                    color: root.primary_text
                }
            }

            ThemedSlider {
                id: slider
                objectName: "volume_slider"
                width: root.content_width
                height: Math.max(20, implicitHeight)
                from: 0
                to: 100
                stepSize: 1
                value: root.monitor_volume
                enabled: root.monitor_enabled
                Accessible.name: volume_label.text
                onMoved: root.preview(value)
                // Pointer and keys alike: the change ends when the slider is let go.
                onPressedChanged: {
                    root.dragging_changed(pressed)
                    if (!pressed)
                        root.commit(value)
                }
            }

            ParagraphText {
                objectName: "volume_note"
                width: root.content_width
                height: preferred_height
                text: UiText.pick("只调节耳返译声，不改变会议声音、发给对方的译声或扬声器总音量。",
                                  "Adjusts only the monitor translation, not meeting audio, sent translation, or system speaker volume.")
                font_size: 12
                wrap: Text.WordWrap
                color: root.secondary_text
            }

            ParagraphText {
                objectName: "headphones_note"
                width: root.content_width
                height: preferred_height
                text: UiText.pick("建议佩戴耳机，避免外放被麦克风再次拾取。",
                                  "Use headphones to avoid speaker audio being picked up by your microphone.")
                font_size: 12
                wrap: Text.WordWrap
                color: root.secondary_text
            }

            Loader {
                objectName: "speaker_notice"
                active: !root.voice_output_ready
                visible: active
                width: root.content_width
                height: item ? (item as SpeakerUnavailableNotice).preferred_height : 0
                sourceComponent: SpeakerUnavailableNotice {}
            }

            Loader {
                objectName: "error_notice"
                active: root.monitor_error_text !== ""
                visible: active
                width: root.content_width
                height: item ? (item as MonitorErrorNotice).preferred_height : 0
                sourceComponent: MonitorErrorNotice { text: root.monitor_error_text }
            }
        }
    }
}
