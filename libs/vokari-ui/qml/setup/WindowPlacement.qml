import QtQuick

// Watches where an item lies in its window and reports its rectangle once at start and after
// every change, the moves of its hosts included (checked once per frame). An overlay that stands
// beside the item reads `place`.
QtObject {
    id: root

    property Item target: null
    // The size reported, when it is not the item's own.
    property real report_width: -1
    property real report_height: -1
    property rect last: Qt.rect(NaN, NaN, NaN, NaN)
    // The item's rectangle in the window; empty while there is no item.
    readonly property rect place: target && !isNaN(last.x) ? last : Qt.rect(0, 0, 0, 0)

    signal moved(real x, real y, real width, real height)

    function check() {
        if (!target)
            return
        const p = target.mapToItem(null, 0, 0)
        const r = Qt.rect(p.x, p.y, report_width >= 0 ? report_width : target.width,
                          report_height >= 0 ? report_height : target.height)
        if (r.x === last.x && r.y === last.y && r.width === last.width && r.height === last.height)
            return
        last = r
        moved(r.x, r.y, r.width, r.height)
    }

    readonly property Connections frames: Connections {
        target: root.target ? root.target.Window.window : null
        function onAfterAnimating() { root.check() }
    }
    readonly property Connections own: Connections {
        target: root.target
        function onXChanged() { root.check() }
        function onYChanged() { root.check() }
        function onWidthChanged() { root.check() }
        function onHeightChanged() { root.check() }
    }
    onTargetChanged: check()
    Component.onCompleted: check()
    onReport_widthChanged: check()
    onReport_heightChanged: check()
}
