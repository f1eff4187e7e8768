import QtQuick
import Vokari.Ui

// One language of the venue side being edited. The highlight shows even on a disabled row: while
// the venue is live the rows only show, and the commit refuses.
OptionRow {
    id: root

    property var window: null
    // The repeater's row index and the option's label.
    required property int index
    required property var modelData
    readonly property string item: modelData ?? ""
    readonly property var w: window

    objectName: "venue_row_" + index
    fill_width: true
    text: item
    selected: !!w && index === (w.devices.language_picker_side === 0 ? w.general.venue_language_index : w.general.venue_target_language_index)
    highlighted: !!w && index === w.devices.language_picker_selected_row
    enabled: !w || !w.general.venue_live
    onClicked: if (w) w.choose_language(index)
}
