import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// The languages of a route language field: rows of 40 px in a viewport 260 px wide and at most
// 320 high. On Windows the program's own bar replaces the toolkit's while the rows overflow.
// Each opening starts at the top.
Item {
    id: root

    required property var field

    readonly property int row_count: field ? field.option_count : 0
    readonly property real list_height: row_count === 0 ? 82 : Math.min(40 * row_count + 8, 320)
    readonly property real content_height: Math.max(list_height, 8 + 40 * row_count)
    // Kept by the change handlers below; false at creation.
    property bool content_overflows: false
    readonly property bool windows: PlatformInfo.windows_platform

    signal scrolled()

    function update_overflow() {
        content_overflows = content_height > list_height
    }
    Component.onCompleted: update_overflow()
    onContent_heightChanged: update_overflow()
    onList_heightChanged: update_overflow()

    objectName: "LanguageDropdownList"
    width: 260
    height: list_height

    Flickable {
        id: viewport
        objectName: "language_list_viewport"
        width: 260
        height: root.list_height
        clip: true
        contentWidth: Math.max(260, rows.widest + 8)
        contentHeight: root.content_height
        boundsBehavior: Flickable.StopAtBounds
        onMovementEnded: root.scrolled()
        WheelStep {
            view: viewport
            onStepped: root.scrolled()
        }
        Toolkit.ScrollBar.vertical: Toolkit.ScrollBar {
            policy: root.windows ? Toolkit.ScrollBar.AlwaysOff : Toolkit.ScrollBar.AsNeeded
        }
        Toolkit.ScrollBar.horizontal: Toolkit.ScrollBar {
            policy: Toolkit.ScrollBar.AlwaysOff
        }

        Column {
            id: rows
            objectName: "language_rows"
            y: 4
            width: viewport.contentWidth

            property real widest: 0

            Repeater {
                model: root.field ? root.field.options : null
                delegate: OptionRow {
                    required property int index
                    required property string chinese_name
                    required property string english_name
                    required property int source_row
                    required property int target_row
                    objectName: "language_row_" + index
                    x: 4
                    width: Math.max(viewport.contentWidth - 8, implicitWidth)
                    height: 40
                    label: UiText.english ? english_name : chinese_name
                    selected: !!root.field && root.field.current_index === index
                    enabled: !!root.field && root.field.enabled && (root.field.side === 0 ? source_row : target_row) >= 0
                    onImplicitWidthChanged: rows.widest = Math.max(rows.widest, implicitWidth)
                    onClicked: root.field.option_chosen(index)
                }
            }
        }
    }

    Loader {
        objectName: "language_list_scroll_bar"
        active: root.windows && root.content_overflows
        x: 245
        y: 0
        width: 15
        height: root.list_height
        sourceComponent: PageScrollBar {
            page_height: root.list_height
            scroll_range: Math.max(0, root.content_height - root.list_height)
            viewport_y: -viewport.contentY
            onViewport_yChanged: viewport.contentY = -viewport_y
            onScrolled: root.scrolled()
        }
    }
}
