import QtQuick
import Vokari.Ui

// One catalogue language: its native name, its interface-language name under it when the two
// differ, the check of the side's current language and the keyboard highlight. Row 2 carries the
// separator and the "more languages" heading above it.
Item {
    id: root

    // The picker's side, mode and highlight, the interface language, the session that locks the
    // rows and the current languages' rows; null before a host hands them in. A click goes to the
    // host as `chosen`.
    required property DevicesState devices
    required property ShellState shell
    required property SessionState session
    // The repeater's row index and the row's language (the controller's language rows).
    required property int index
    required property string native_name
    required property string chinese_name
    required property string english_name
    required property int source_row
    required property int target_row
    readonly property bool bound: devices !== null && shell !== null && session !== null

    // The row's option, below the separator on row 2: where the panel scrolls to.
    readonly property Item option_item: option

    signal chosen(int index)

    readonly property int side_row: !bound || devices.language_picker_side === WindowEnums.SourceSide ? source_row : target_row
    readonly property string display_name: bound && shell.english_ui ? english_name : chinese_name
    readonly property bool two_lines: display_name !== native_name
    readonly property real row_height: (two_lines ? 55 : 40) + (index === 2 ? 36 : 0)
    readonly property bool row_enabled: bound && !session.session_active && side_row >= 0
    readonly property bool row_selected: !bound ? false
        : devices.language_catalogue_mode ? index === (devices.language_picker_side === WindowEnums.SourceSide ? devices.source_language_row : devices.target_language_row)
        : side_row >= 0 && side_row === devices.language_pair_index

    objectName: "language_row_" + index
    height: row_height
    implicitHeight: row_height

    Loader {
        objectName: "separator"
        active: root.index === 2
        width: root.width
        sourceComponent: LanguageRowSeparator {}
    }
    Loader {
        objectName: "more_languages"
        active: root.index === 2
        y: 13
        width: root.width
        sourceComponent: MoreLanguagesHeader {}
    }

    OptionRow {
        id: option
        objectName: "option"
        y: root.index === 2 ? 36 : 0
        width: Math.max(root.width, implicitWidth)
        fill_width: true
        text: root.native_name
        secondary_text: root.two_lines ? root.display_name : ""
        selected: root.row_selected
        enabled: root.row_enabled
        highlighted: root.row_enabled && root.index === root.devices.language_picker_selected_row
        onClicked: root.chosen(root.index)
    }
}
