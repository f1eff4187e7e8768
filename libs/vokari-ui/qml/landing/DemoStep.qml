import QtQuick
import Vokari.Ui
import QtQuick.Layouts

// One stage of the steps strip: its number and label, in the accent colour while it plays.
RowLayout {
    id: step

    property int step_index: 0
    property bool playing: false
    property int demo_step: 0
    property bool english: false

    readonly property bool active: {
        if (!playing)
            return false
        let r = demo_step % 3
        if (r < 0)
            r += 3
        return Math.abs(r - step_index) < 1e-6
    }

    spacing: 4
    Layout.preferredHeight: 43.2
    Layout.fillWidth: false

    LandingText {
        objectName: "step_number"
        text: "0" + (step.step_index + 1)
        font_family: "Consolas"
        font_size: 11
        color: step.active ? Theme.landing_text_accent : Theme.landing_text_secondary
        vertical_alignment: Text.AlignVCenter
        Layout.preferredHeight: 43.2
        Layout.preferredWidth: implicitWidth
    }
    LandingText {
        objectName: "step_label"
        text: {
            switch (step.step_index) {
            case 0: return step.english ? "Receive" : "接收语音"
            case 1: return step.english ? "Translate" : "实时翻译"
            default: return step.english ? "Respond" : "传达回应"
            }
        }
        font_size: 12
        color: step.active ? Theme.landing_text_accent : Theme.landing_text_secondary
        vertical_alignment: Text.AlignVCenter
        Layout.preferredHeight: 43.2
        Layout.preferredWidth: implicitWidth
    }
}
