import QtQuick
import Vokari.Ui

// The venue's routing panel on the live console: one input to one output or to several, and while
// several, a note and one card per additional output. The panel keeps no configuration: every
// change goes to the venue controller, which answers by rewriting the window's venue properties.
Item {
    id: root
    objectName: "RoutingPanel"

    // The window whose venue states the panel shows and whose venue controller takes its edits;
    // a host hands it in after creation.
    property MainWindowInterface window: null

    readonly property bool locked: window ? window.venue.venue_live : false
    readonly property bool multi_output: window ? window.venue.venue_several_outputs : false
    // Two outputs on one speaker: said under the note, before a start would be refused for it.
    readonly property string shared_speaker_text: window ? window.venue.venue_shared_speaker_text : ""
    readonly property real warning_height: multi_output && shared_speaker_text !== "" ? warning.height + 6 : 0
    readonly property LabelListModel language_options: window ? window.venue_controller.venue_target_languages : null
    readonly property real mode_button_width: Math.max((width - 8) / 2, 64)

    // The controller hands no edit on while the venue runs.
    function select_multi_output(many) {
        if (window)
            window.venue_controller.set_venue_multi_output(many)
    }
    function add_output() {
        if (window)
            window.venue_controller.add_venue_output()
    }
    function remove_output(output) {
        if (window)
            window.venue_controller.remove_venue_output(output)
    }
    function set_output_choice(output, field, choice) {
        if (window)
            window.venue_controller.set_venue_output_choice(output, field, choice)
    }

    // 16 px under the setup card, as the console's other blocks stand apart (8 px read as touching it).
    readonly property real top_gap: 16

    implicitHeight: multi_output ? top_gap + 32 + 10 + note.height + warning_height + 10 + outputs.height : top_gap + 32
    height: implicitHeight

    Item {
        objectName: "mode_row"
        y: root.top_gap
        width: root.width
        height: 32
        Button {
            objectName: "single_output_button"
            x: 0
            width: root.mode_button_width
            height: 30
            kind: root.multi_output ? "ghost" : "primary"
            enabled: !root.locked
            text: UiText.pick("一路输入 · 一路输出", "One input · One output")
            onClicked: root.select_multi_output(false)
        }
        Button {
            objectName: "multi_output_button"
            x: root.mode_button_width + 8
            width: root.mode_button_width
            height: 30
            kind: root.multi_output ? "primary" : "ghost"
            enabled: !root.locked
            text: UiText.pick("一路输入 · 多路输出", "One input · Multiple outputs")
            onClicked: root.select_multi_output(true)
        }
    }

    Loader {
        id: note
        objectName: "MultiOutputNote"
        active: root.multi_output
        visible: active
        y: root.top_gap + 42
        width: root.width
        height: item ? (item as ParagraphText).preferred_height : 0
        sourceComponent: ParagraphText {
            width: root.width
            text: UiText.pick("上方为输出 1。每个输出请选择不同的扬声器，所有语言共享同一路输入。",
                              "Output 1 is above. Choose a different speaker for each output. All languages share one input.")
            font_size: 12
            wrap: Text.WordWrap
            color: Theme.text_muted
        }
    }

    Loader {
        id: warning
        objectName: "shared_speaker_warning"
        active: root.multi_output && root.shared_speaker_text !== ""
        visible: active
        y: root.top_gap + 42 + note.height + 6
        width: root.width
        height: item ? (item as ParagraphText).preferred_height : 0
        sourceComponent: ParagraphText {
            width: root.width
            text: root.shared_speaker_text
            font_size: 12
            wrap: Text.WordWrap
            color: Theme.danger
        }
    }

    Loader {
        id: outputs
        objectName: "MultiOutputRouting"
        active: root.multi_output
        visible: active
        y: root.top_gap + 42 + note.height + root.warning_height + 10
        width: root.width
        height: item ? (item as Item).implicitHeight : 0
        sourceComponent: MultiOutputRouting { panel: root; width: root.width }
    }
}
