import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// A scrolling list of 40 px option rows, one per string of `model` (an array, or a model of one
// role such as a controller's LabelListModel): the check mark on
// `selected_index`, the focus ring on `current_index`, which it keeps scrolled into view. A click
// or key on a row raises row_clicked; the host decides what it means and moves the indices.
// On Windows the program's own page scroll bar replaces the toolkit's while the rows overflow.
Item {
    id: root

    property var model: []
    property int selected_index: 0
    property int current_index: 0
    property bool first_row_muted: false

    signal row_clicked(int index)
    // The page scroll bar moved the rows.
    signal scroll_requested()

    readonly property int count: model ? model.length ?? model.count ?? 0 : 0
    readonly property real visible_height: height
    readonly property real content_height: count * 40
    // Set at creation and on every change of either height.
    property bool content_overflows: false
    readonly property bool page_bar_shown: PlatformInfo.windows_platform && content_overflows
    readonly property real content_width: page_bar_shown ? width - 15 : width
    // The viewport's offset: 0 at the top, negative when scrolled down. In-out: a host may bind
    // it; scrolling never removes that binding.
    property real scroll_offset: 0
    // A list that opens at its top with the focus ring on its current row (the device pickers):
    // the ring its opening puts there scrolls nothing; from the next turn on the list follows it.
    property bool opens_at_top: false
    property bool follows_current: !opens_at_top

    function set_offset(offset) {
        if (offset !== scroll_offset)
            InOut.write(root, "scroll_offset", offset)
    }

    function update_overflow() {
        content_overflows = content_height > visible_height
    }

    // Clamps the offset into the content, then shows the current row at the top or the bottom
    // edge when it is out of view.
    function scroll_current_into_view() {
        if (visible_height <= 0)
            return
        let offset = scroll_offset
        offset = Math.max(Math.min(offset, 0), Math.min(visible_height - content_height, 0))
        if (follows_current && current_index >= 0 && current_index < count) {
            const t = current_index * 40
            if (-offset > t)
                offset = -t
            else if (t + 40 > visible_height - offset)
                offset = visible_height - t - 40
        }
        set_offset(offset)
    }
    onVisible_heightChanged: {
        scroll_current_into_view()
        update_overflow()
    }
    onCurrent_indexChanged: scroll_current_into_view()
    onModelChanged: scroll_current_into_view()
    onContent_heightChanged: update_overflow()
    Component.onCompleted: {
        scroll_current_into_view()
        update_overflow()
    }
    // The turn after the opening.
    Timer {
        interval: 0
        running: root.opens_at_top && !root.follows_current
        onTriggered: root.follows_current = true
    }

    Accessible.role: Accessible.List

    Flickable {
        id: viewport
        objectName: "viewport"
        anchors.fill: parent
        clip: true
        contentWidth: root.content_width
        contentHeight: root.content_height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentY: -root.scroll_offset
        onContentYChanged: root.set_offset(-contentY)
        WheelStep { view: viewport }
        Toolkit.ScrollBar.vertical: Toolkit.ScrollBar {
            policy: PlatformInfo.windows_platform ? Toolkit.ScrollBar.AlwaysOff : Toolkit.ScrollBar.AsNeeded
        }

        Column {
            width: root.content_width

            Repeater {
                model: root.model

                OptionRow {
                    required property int index
                    required property var modelData
                    width: root.content_width
                    label: modelData
                    detail: ""
                    selected: index === root.selected_index
                    highlighted: index === root.current_index
                    muted: root.first_row_muted && index === 0
                    fill_width: true
                    onClicked: root.row_clicked(index)
                }
            }
        }
    }

    Loader {
        objectName: "page_scroll_bar"
        active: root.page_bar_shown
        x: root.width - 15
        y: 0
        width: 15
        height: root.visible_height
        sourceComponent: PageScrollBar {
            page_height: root.visible_height
            scroll_range: Math.max(root.content_height - root.visible_height, 0)
            viewport_y: root.scroll_offset
            corner_radius: 0
            onViewport_yChanged: root.set_offset(viewport_y)
            onScrolled: root.scroll_requested()
        }
    }
}
