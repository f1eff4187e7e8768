import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The card of one additional venue output: its number and a remove button, then its target
// language and its speaker. Output 1 is the console's own, so the first card is output 2.
Rectangle {
    id: root
    objectName: "OutputRouteRow"

    property var panel: null
    // The output's row of the list (the model's roles); a field the row lacks is undefined.
    required property int index
    required property LabelListModel speaker_options
    required property var device_index
    required property var language_index
    readonly property int row_index: index
    // The new output's first choice: the list gives it the keyboard after an add.
    readonly property alias language_selector: language_selector

    readonly property bool locked: panel ? panel.locked : false
    readonly property string title: UiText.pick("输出", "Output") + " " + (row_index + 2)
    readonly property string language_label: UiText.pick("目标语言", "Target language")
    readonly property string speaker_label: UiText.pick("播报扬声器", "Playback speaker")

    // The card outlives a choice: a pick the program refuses, or answers with the rows as they
    // were, changes no stored value, so the fields' lists would keep the pick as their current
    // entry. After a pick or any change of the rows each takes the stored entry again.
    function show_stored_choices() {
        language_selector.currentIndex = Qt.binding(() => language_selector.stored_index)
        speaker_selector.currentIndex = Qt.binding(() => speaker_selector.stored_index)
    }
    Connections {
        target: root.panel && root.panel.window ? root.panel.window.venue_controller.venue_outputs : null
        function onDataChanged() { root.show_stored_choices() }
        function onModelReset() { root.show_stored_choices() }
    }

    height: 112
    radius: 12
    color: Theme.input_background
    border.width: 1
    border.color: Theme.border

    RowLayout {
        objectName: "header_row"
        x: 12
        y: 12
        width: root.width - 24
        height: 30
        spacing: 12
        ParagraphText {
            objectName: "output_title"
            Layout.preferredWidth: preferred_width
            Layout.preferredHeight: 30
            text: root.title
            font_size: 14
            vertical_alignment: Text.AlignVCenter
            color: Theme.text
        }
        Item { Layout.fillWidth: true; Layout.preferredHeight: 30 }
        Button {
            objectName: "remove_output_button"
            Layout.minimumWidth: 76
            Layout.maximumWidth: 76
            Layout.preferredHeight: 30
            kind: "ghost"
            enabled: !root.locked
            text: UiText.pick("移除", "Remove")
            onClicked: if (root.panel) root.panel.remove_output(root.row_index)
        }
    }

    // Spare width goes 1 : 2 to the language and the speaker selector.
    readonly property real selector_space: Math.max(width - 24 - 36 - language_text.preferred_width - speaker_text.preferred_width, 0)

    Row {
        objectName: "body_row"
        x: 12
        y: 50
        width: root.width - 24
        height: 34
        spacing: 12
        ParagraphText {
            id: language_text
            width: preferred_width
            height: 34
            text: root.language_label
            font_size: 12
            vertical_alignment: Text.AlignVCenter
            color: Theme.text_muted
        }
        ThemedComboBox {
            id: language_selector
            objectName: "language_selector"
            width: root.selector_space / 3
            height: Math.max(34, implicitHeight)
            model: root.panel ? root.panel.language_options : null
            textRole: "label"
            // The toolkit may select the first entry of a new model: the text shows the stored
            // choice, or nothing when none is stored.
            readonly property int stored_index: root.language_index !== undefined ? root.language_index : -1
            currentIndex: stored_index
            displayText: stored_index >= 0 && stored_index < count ? shown_text(stored_index) : ""
            enabled: !root.locked
            Accessible.name: root.title + " · " + root.language_label
            onActivated: (index) => {
                if (root.panel)
                    root.panel.set_output_choice(root.row_index, WindowEnums.VenueTargetLanguageField, index)
                root.show_stored_choices()
            }
            onCountChanged: root.show_stored_choices()
        }
        ParagraphText {
            id: speaker_text
            width: preferred_width
            height: 34
            text: root.speaker_label
            font_size: 12
            vertical_alignment: Text.AlignVCenter
            color: Theme.text_muted
        }
        ThemedComboBox {
            id: speaker_selector
            objectName: "speaker_selector"
            width: root.selector_space * 2 / 3
            height: Math.max(34, implicitHeight)
            model: root.speaker_options
            textRole: "label"
            readonly property int stored_index: root.device_index !== undefined ? root.device_index : -1
            readonly property bool asking: stored_index < 0 || stored_index >= count
            currentIndex: stored_index
            // No speaker stored, or one no longer offered (every speaker may already play another
            // output): the field asks for one rather than standing empty.
            displayText: !asking ? shown_text(stored_index)
                                 : UiText.pick("请选择可用的播报扬声器", "Choose an available announcement speaker")
            // The request is read whole in the narrowest field: it wraps to a second line and,
            // where two lines are still too narrow, takes a smaller size. A speaker's name keeps
            // one line and ends in an ellipsis.
            contentItem: Text {
                objectName: "speaker_value"
                leftPadding: 12
                rightPadding: 1
                text: speaker_selector.displayText
                textFormat: Text.PlainText
                font: speaker_selector.font
                color: Theme.text
                verticalAlignment: Text.AlignVCenter
                wrapMode: speaker_selector.asking ? Text.WordWrap : Text.NoWrap
                maximumLineCount: speaker_selector.asking ? 2 : 1
                fontSizeMode: speaker_selector.asking ? Text.Fit : Text.FixedSize
                minimumPixelSize: 8
                elide: speaker_selector.asking ? Text.ElideNone : Text.ElideRight
            }
            enabled: !root.locked
            Accessible.name: root.title + " · " + root.speaker_label
            onActivated: (index) => {
                if (root.panel)
                    root.panel.set_output_choice(root.row_index, WindowEnums.VenueOutputField, index)
                root.show_stored_choices()
            }
            onCountChanged: root.show_stored_choices()
        }
    }
}
