import QtQuick
import Vokari.Ui

// One language of the venue side being edited. The highlight shows even on a disabled row: while
// the venue is live the rows only show, and the commit refuses.
OptionRow {
    id: root

    // The picker's side and highlight, and the venue's languages and run; null before a host
    // hands them in. A click goes to the host as `chosen`.
    required property DevicesState devices
    required property VenueScreenState venue_screen
    // The repeater's row index and the option's label.
    required property int index
    required property var modelData
    readonly property string item: modelData ?? ""

    signal chosen(int index)

    objectName: "venue_row_" + index
    fill_width: true
    text: item
    selected: !!devices && !!venue_screen
              && index === (devices.language_picker_side === WindowEnums.SourceSide ? venue_screen.venue_language_index : venue_screen.venue_target_language_index)
    highlighted: !!devices && index === devices.language_picker_selected_row
    enabled: !venue_screen || !venue_screen.venue_live
    onClicked: chosen(index)
}
