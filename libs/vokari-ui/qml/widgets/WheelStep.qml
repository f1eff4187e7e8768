import QtQuick

// Moves `view` one 48 px step per notch of a mouse wheel (a touchpad's own pixels as they come),
// where the toolkit's flick would move a notch only a few pixels. Placed inside a view it takes
// the wheel before the view does; `stepped` follows each move.
WheelHandler {
    property Flickable view
    signal stepped()

    target: null
    orientation: Qt.Vertical
    onWheel: (event) => {
        if (!view)
            return
        const delta = event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * 48
        const top = view.originY
        const bottom = top + Math.max(0, view.contentHeight - view.height)
        const next = Math.max(top, Math.min(bottom, view.contentY - delta))
        if (next === view.contentY)
            return
        view.contentY = next
        stepped()
    }
}
