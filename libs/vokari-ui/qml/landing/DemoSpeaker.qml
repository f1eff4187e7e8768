import QtQuick
import Vokari.Ui

// One side of the demo: the speaker's name, a moving level meter and the translation direction.
Item {
    id: speaker

    property string speaker_name: ""
    property bool speaking: false
    property int level_phase: 0
    property bool reversed: false
    // The demo's level clock; `levels_moving` asks it to tick.
    property int level_tick: 0
    signal levels_moving()

    readonly property var base_heights: reversed ? [8, 20, 12, 28, 36, 24, 40, 32, 16, 24, 12, 8]
                                                 : [8, 16, 24, 16, 32, 40, 28, 36, 20, 28, 16, 8]

    height: 99.4

    LandingText {
        objectName: "speaker_name"
        width: speaker.width
        height: 22.4
        text: speaker.speaker_name
        font_size: 14
        horizontal_alignment: Text.AlignHCenter
    }
    Item {
        objectName: "level_row"
        y: 30.4
        width: speaker.width
        height: 48
        Accessible.ignored: true
        Repeater {
            objectName: "level_bars"
            model: speaker.base_heights
            delegate: LevelBar {
                required property var modelData
                base_height: modelData
                speaking: speaker.speaking
                level_phase: speaker.level_phase
                row_width: speaker.width
                level_tick: speaker.level_tick
                onMove_started: speaker.levels_moving()
            }
        }
    }
    Rectangle {
        y: 92.9
        width: (speaker.width - 68) / 2
        height: 1
        color: Theme.landing_level_idle
    }
    LandingText {
        objectName: "direction_caption"
        y: 86.4
        width: speaker.width
        height: 13
        text: speaker.reversed ? "EN → ZH" : "ZH → EN"
        font_family: "Consolas"
        font_size: 11
        color: Theme.landing_text_secondary
        horizontal_alignment: Text.AlignHCenter
    }
    Rectangle {
        x: (speaker.width + 68) / 2
        y: 92.9
        width: (speaker.width - 68) / 2
        height: 1
        color: Theme.landing_level_idle
    }
}
