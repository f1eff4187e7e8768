import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The demo card: scenario tabs and pause in its header, two speakers around the product mark,
// the two lines of the conversation and the steps strip. Its lines follow the scenario only,
// never the interface language.
Item {
    id: card
    objectName: "demo_card"

    // The landing's state of the demo; its tabs and pause button ask the landing to change it.
    required property bool narrow
    required property bool english
    required property int step
    required property bool playing
    required property bool in_person
    signal meetings_chosen()
    signal in_person_chosen()
    signal pause_toggled()

    readonly property real content_height: first_message.height + 16 + second_message.height

    readonly property real center_size: narrow ? 48 : 64
    readonly property real speaker_gap: narrow ? 8 : 16
    readonly property real speaker_column_width: (width - 34 - center_size) * 0.5
    readonly property real speaker_width: speaker_column_width - speaker_gap
    readonly property real pause_button_x: width - 2 - 36 - speaker_gap
    readonly property real steps_row_width: width - (narrow ? 26 : 50)
    readonly property real scenario_tab_width: english ? (narrow ? 65 : 83) : (narrow ? 64 : 80)
    readonly property real in_person_tab_x: scenario_tab_width + (narrow ? 16 : 24)

    readonly property string self_speaker_label: english ? "You · 中文" : "你 · 中文"
    readonly property string partner_speaker_label: english ? "Partner · English" : "对方 · English"
    readonly property string status_receiving: english ? "Receiving speech…" : "正在接收语音…"
    readonly property string status_translating: english ? "Translating…" : "正在翻译…"
    readonly property string status_delivered: english ? "Delivered" : "已传达"
    readonly property string status_ready: english ? "Translation ready" : "译文已就绪"
    readonly property string pause_label: playing ? (english ? "Pause demo" : "暂停演示")
                                                  : (english ? "Resume demo" : "继续演示")
    readonly property string pause_icon: playing ? "pause" : "play"

    readonly property var lines: in_person
        ? ["很高兴见到你，欢迎来到上海。", "Nice to meet you. Welcome to Shanghai.",
           "Thank you. It’s wonderful to be here.", "谢谢，很高兴来到这里。"]
        : ["我们来讨论一下新项目。", "Let’s talk about the new project.",
           "Sounds good. Where should we start?", "好的，我们从哪里开始？"]

    readonly property int phase: {
        let r = step % 3
        return r < 0 ? r + 3 : r
    }
    readonly property bool first_pending: playing && step <= 2 && phase < 2
    readonly property bool second_pending: playing && step >= 3 && phase < 2

    function status_for(turn) {
        if (!playing || !turn)
            return status_ready
        if (Math.abs(phase) < 1e-6)
            return status_receiving
        if (Math.abs(phase - 1) < 1e-6)
            return status_translating
        return status_delivered
    }
    function translation_for(pending, line) {
        if (!pending)
            return line
        return Math.abs(phase) < 1e-6 ? status_receiving : status_translating
    }

    height: content_height + 246.6

    // The clock of the level bars' moves (LevelBar): it ticks only while a bar is on its way, and
    // both speakers move on the same ticks, so that each step is one frame.
    property int level_tick: 0
    readonly property alias level_clock: level_clock
    function move_levels() {
        level_clock.left = 3
        level_clock.restart()
    }
    Timer {
        id: level_clock
        objectName: "level_clock"
        interval: 93
        repeat: true
        property int left: 0
        onTriggered: {
            card.level_tick += 1
            if (--left <= 0)
                stop()
        }
    }

    BoxShadow {
        objectName: "demo_card_shadow"
        anchors.fill: frame
        anchors.margins: -extent
        color: Theme.landing_shadow
        radius: 16
        blur: 48
        offset_y: 16
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        color: Theme.landing_surface
        border.width: 1
        border.color: Theme.landing_rule
        radius: 16
    }

    Item {
        objectName: "demo_header"
        x: 1
        y: 1
        width: card.width - 2
        height: 57

        LandingButton {
            objectName: "meetings_tab"
            x: card.speaker_gap
            y: 6
            width: card.scenario_tab_width
            height: 44
            background: !card.in_person ? Theme.landing_selected : "transparent"
            hover_background: !card.in_person ? Theme.landing_selected : Theme.landing_hover
            label: card.english ? "Meetings" : "会议翻译"
            label_size: card.narrow ? 12 : 14
            label_color: !card.in_person ? Theme.landing_text_accent : Theme.landing_text
            label_medium: !card.in_person
            onClicked: card.meetings_chosen()
        }
        LandingButton {
            objectName: "in_person_tab"
            x: card.in_person_tab_x
            y: 6
            width: card.scenario_tab_width
            height: 44
            background: card.in_person ? Theme.landing_selected : "transparent"
            hover_background: card.in_person ? Theme.landing_selected : Theme.landing_hover
            label: card.english ? "In person" : "会场口译"
            label_size: card.narrow ? 12 : 14
            label_color: card.in_person ? Theme.landing_text_accent : Theme.landing_text
            label_medium: card.in_person
            onClicked: card.in_person_chosen()
        }
        LandingButton {
            objectName: "demo_pause_button"
            x: card.pause_button_x
            y: 6
            width: 36
            height: 44
            hover_background: Theme.landing_hover
            icon_name: card.pause_icon
            accessible_name: card.pause_label
            onClicked: card.pause_toggled()
        }
        Rectangle {
            y: 56
            width: card.width - 2
            height: 1
            color: Theme.landing_rule
        }
    }

    Rectangle {
        objectName: "conversation_area"
        x: 1
        y: 58
        width: card.width - 2
        height: card.content_height + 143.4
        color: Theme.landing_surface_alt

        Item {
            objectName: "speakers_row"
            x: 16
            y: 16
            width: card.width - 34
            height: 99.4

            DemoSpeaker {
                objectName: "self_speaker"
                width: card.speaker_width
                speaker_name: card.self_speaker_label
                speaking: !card.playing || card.step < 3
                level_phase: card.step
                reversed: false
                level_tick: card.level_tick
                onLevels_moving: card.move_levels()
            }
            Item {
                objectName: "demo_center"
                x: card.speaker_column_width
                y: card.narrow ? 15.2 : 7.2
                width: card.center_size
                height: card.narrow ? 69 : 85

                BoxShadow {
                    anchors.fill: center_box
                    anchors.margins: -extent
                    color: Theme.landing_brand_tint
                    radius: 16
                    blur: 24
                    offset_y: 8
                }
                Rectangle {
                    id: center_box
                    width: card.center_size
                    height: card.center_size
                    color: Theme.landing_surface
                    border.width: 1
                    border.color: Theme.landing_bubble_border
                    radius: 16
                }
                ProductMark {
                    x: (card.center_size - 36) / 2
                    y: (card.center_size - 36) / 2
                }
                LandingText {
                    objectName: "center_caption"
                    y: card.center_size + 8
                    width: card.center_size
                    height: implicitHeight
                    text: "VOKARI"
                    font_family: "Consolas"
                    font_size: 11
                    color: Theme.landing_text_accent
                    letter_spacing: 1
                    line_height: 13
                    horizontal_alignment: Text.AlignHCenter
                }
            }
            DemoSpeaker {
                objectName: "partner_speaker"
                x: (card.width - 34 + card.center_size) * 0.5 + card.speaker_gap
                width: card.speaker_width
                speaker_name: card.partner_speaker_label
                speaking: !card.playing || card.step > 2
                level_phase: card.step
                reversed: true
                level_tick: card.level_tick
                onLevels_moving: card.move_levels()
            }
        }

        Item {
            objectName: "messages_column"
            x: 16
            y: 127.4
            width: card.width - 34
            height: card.content_height

            DemoMessage {
                id: first_message
                objectName: "first_message"
                width: parent.width
                english_side: false
                speaker_label: card.self_speaker_label
                source_text: card.lines[0]
                translation_pending: card.first_pending
                status_label: card.status_for(card.step <= 2)
                translation_text: card.translation_for(card.first_pending, card.lines[1])
            }
            DemoMessage {
                id: second_message
                objectName: "second_message"
                y: first_message.height + 16
                width: parent.width
                english_side: true
                speaker_label: card.partner_speaker_label
                source_text: card.lines[2]
                translation_pending: card.second_pending
                status_label: card.status_for(card.step >= 3)
                translation_text: card.translation_for(card.second_pending, card.lines[3])
            }
        }
    }

    Rectangle {
        objectName: "steps_rule"
        x: 1
        y: card.content_height + 201.4
        width: card.width - 2
        height: 1
        color: Theme.landing_rule
    }

    RowLayout {
        objectName: "steps_row"
        x: card.narrow ? 13 : 25
        y: card.content_height + 202.4
        width: card.steps_row_width
        height: 43.2
        spacing: 12

        Repeater {
            model: 3
            delegate: DemoStep {
                required property int index
                objectName: "demo_step_" + index
                step_index: index
                playing: card.playing
                demo_step: card.step
                english: card.english
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.minimumWidth: 0
        }
        Loader {
            active: !card.narrow
            visible: active
            sourceComponent: DemoBadge {}
            Layout.preferredWidth: item ? (item as Item).implicitWidth : 0
            Layout.preferredHeight: 43.2
        }
    }
}
