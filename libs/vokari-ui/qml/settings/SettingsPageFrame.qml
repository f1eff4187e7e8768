import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// The scrolling frame of a settings page: one column of blocks (28 px in from each side, 24 px
// free at the bottom) in a vertical scroll view that fills the page's cell. On Windows the
// program's own 15 px bar replaces the toolkit's while the content overflows, and the column
// gives it room while the content is taller than the cell.
Item {
    id: root

    default property alias blocks: column.data
    // The gap between blocks; pages that space their blocks with margins leave it 0.
    property alias block_spacing: column.spacing
    // The height the window's content column gives the page.
    property real slot_height: height
    readonly property real page_width: Math.max(width, 50)
    readonly property real visible_height: height
    readonly property real viewport_height: Math.max(visible_height, column.implicitHeight)
    // Both kept by the change handlers below; false at creation.
    property bool content_overflows: false
    property bool slot_overflows: false
    readonly property bool windows: PlatformInfo.windows_platform
    readonly property real viewport_width: windows && slot_overflows ? page_width - 15 : page_width
    readonly property real block_width: viewport_width - 56
    readonly property alias scroll_y: viewport.contentY

    signal scrolled()

    // Tab and Shift+Tab can reach a control outside the view: the view moves just enough to show
    // it whole with a margin round it, so the label above a field shows too (its top first, where
    // it is taller than the view). Focus that comes back on its own (a dialog or a list closed, a
    // click) leaves the view where the user scrolled it.
    readonly property Item focused_control: Window.activeFocusItem
    onFocused_controlChanged: if (FocusRings.tab_moving) reveal(focused_control)
    function reveal(item) {
        let up = item
        while (up && up !== column)
            up = up.parent
        if (!up || item.height <= 0)
            return
        // A block just made has its place in the column only once the column is laid out.
        column.forceLayout()
        const box = item.mapToItem(column, 0, 0, item.width, item.height)
        const margin = 28
        let y = viewport.contentY
        if (box.y + box.height > y + viewport.height)
            y = box.y + box.height + margin - viewport.height
        if (box.y < y)
            y = box.y - margin
        // Whole pixels, so the page's lines and edges stay sharp.
        y = Math.round(Math.max(0, Math.min(y, viewport.contentHeight - viewport.height)))
        if (y !== viewport.contentY) {
            viewport.contentY = y
            root.scrolled()
        }
    }

    // A block that has just appeared in answer to a click (a link the browser could not open).
    // Its slot may turn visible only after the block is loaded, so it is placed and shown now and
    // again on the next turn of the loop.
    function show_whole(item) {
        column.forceLayout()
        reveal(item)
        // Through a local: Qt 6.4's qmllint takes a direct Qt.callLater(...) for a property.
        const call_later = Qt.callLater
        call_later(() => {
            if (!item)
                return
            column.forceLayout()
            reveal(item)
        })
    }

    function update_content_overflow() {
        content_overflows = viewport_height > visible_height
    }
    function update_slot_overflow() {
        slot_overflows = viewport_height > slot_height
    }

    // The first value is taken once; the slot flag waits for the first change.
    Component.onCompleted: update_content_overflow()
    onViewport_heightChanged: {
        update_content_overflow()
        update_slot_overflow()
    }
    onVisible_heightChanged: update_content_overflow()
    onSlot_heightChanged: update_slot_overflow()

    Flickable {
        id: viewport
        objectName: "settings_page_viewport"
        x: 0
        y: 0
        width: root.page_width
        height: root.visible_height
        clip: true
        contentWidth: root.viewport_width
        contentHeight: root.viewport_height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        onMovementEnded: root.scrolled()
        WheelStep {
            view: viewport
            onStepped: root.scrolled()
        }
        Toolkit.ScrollBar.vertical: Toolkit.ScrollBar {
            objectName: "standard_vertical_bar"
            policy: root.windows ? Toolkit.ScrollBar.AlwaysOff : Toolkit.ScrollBar.AsNeeded
        }
        Toolkit.ScrollBar.horizontal: Toolkit.ScrollBar {
            policy: Toolkit.ScrollBar.AlwaysOff
        }

        Column {
            id: column
            objectName: "settings_page_column"
            width: root.viewport_width
            topPadding: 0
            bottomPadding: 24
        }
    }

    Loader {
        objectName: "settings_page_scroll_bar"
        active: root.windows && root.content_overflows
        x: root.page_width - 15
        y: (root.slot_height - root.visible_height) / 2
        width: 15
        height: root.visible_height
        sourceComponent: PageScrollBar {
            page_height: root.visible_height
            scroll_range: Math.max(0, root.viewport_height - root.visible_height)
            viewport_y: -viewport.contentY
            corner_radius: 0
            onViewport_yChanged: viewport.contentY = -viewport_y
            onScrolled: root.scrolled()
        }
    }
}
