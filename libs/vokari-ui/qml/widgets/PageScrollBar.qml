import QtQuick
import Vokari.Ui

// The program's own vertical scroll bar: a 15 px strip with an arrow button at each end and a
// thumb between them. `viewport_y` is the viewport's offset (0 at the top, −scroll_range at the
// bottom), bound two-way by the host; `scrolled` follows every change the bar makes to it.
Item {
    id: root

    property real corner_radius: 0
    property real page_height: 0
    property real scroll_range: 0
    property real viewport_y: 0

    signal scrolled()

    readonly property real track: Math.max(height - 30, 0)
    readonly property real thumb_length: Math.min(track, Math.max(18, track * page_height / Math.max(page_height + scroll_range, 1)))
    readonly property real thumb_position: Math.min(Math.max(-viewport_y / Math.max(scroll_range, 1), 0), 1) * (track - thumb_length)

    // State of the last press on the track.
    property bool dragging: false
    property real press_pointer_y: 0
    property real press_viewport_y: 0
    property real press_range: 0

    // Clamps `v` into the range, writes it without dropping the host's binding, then tells the host.
    function scroll_to(v) {
        InOut.write(root, "viewport_y", Math.min(0, Math.max(-scroll_range, v)))
        scrolled()
    }

    function press_track(p) {
        dragging = p >= thumb_position && p <= thumb_position + thumb_length
        press_viewport_y = viewport_y
        press_pointer_y = p
        press_range = scroll_range
        if (dragging)
            return
        scroll_to(p < thumb_position ? viewport_y + 0.875 * page_height : viewport_y - 0.875 * page_height)
    }

    function drag_track(p) {
        if (Math.abs(scroll_range - press_range) >= 1e-6) {
            // The content changed size during the drag: carry on from here without a jump.
            press_viewport_y = viewport_y
            press_pointer_y = p
            press_range = scroll_range
        }
        const free = Math.max(height - 30, 0) - thumb_length
        scroll_to(press_viewport_y - scroll_range * (p - press_pointer_y) / Math.max(free, 1))
    }

    width: 15
    Accessible.ignored: true

    // Only the two right-hand corners are rounded: the left ones lie outside the clip.
    Item {
        anchors.fill: parent
        clip: root.corner_radius > 0

        Rectangle {
            objectName: "background"
            x: -root.corner_radius
            width: parent.width + root.corner_radius
            height: parent.height
            radius: root.corner_radius
            color: Theme.surface
        }
    }

    Item {
        objectName: "track"
        y: 15
        width: 15
        height: root.track

        Rectangle {
            objectName: "thumb"
            x: 3.5
            y: root.thumb_position
            width: 8
            height: root.thumb_length
            radius: 4
            color: track_area.pressed && root.dragging ? Theme.icon_secondary
                 : track_area.over_thumb ? Theme.icon_secondary : Theme.text_disabled
        }

        MouseArea {
            id: track_area
            anchors.fill: parent
            hoverEnabled: true
            enabled: root.enabled
            acceptedButtons: Qt.LeftButton
            readonly property bool over_thumb: containsMouse && mouseY >= root.thumb_position
                                               && mouseY <= root.thumb_position + root.thumb_length
            onPressed: (mouse) => root.press_track(mouse.y)
            onPositionChanged: (mouse) => {
                if (pressed && root.dragging)
                    root.drag_track(mouse.y)
            }
            onWheel: (wheel) => {
                // A notch of the wheel moves 40 px, as an arrow click does.
                const d = wheel.pixelDelta.y !== 0 ? wheel.pixelDelta.y : wheel.angleDelta.y / 3
                if (Math.abs(d) < 1e-6) {
                    wheel.accepted = false
                    return
                }
                root.scroll_to(root.viewport_y + d)
            }
        }
    }

    ScrollArrowButton {
        objectName: "up_button"
        x: 0
        y: 0
        pointing_up: true
        enabled: root.enabled && root.viewport_y < 0
        onClicked: root.scroll_to(root.viewport_y + 40)
    }

    ScrollArrowButton {
        objectName: "down_button"
        x: 0
        y: root.height - 15
        pointing_up: false
        enabled: root.enabled && root.viewport_y > -root.scroll_range
        onClicked: root.scroll_to(root.viewport_y - 40)
    }
}
