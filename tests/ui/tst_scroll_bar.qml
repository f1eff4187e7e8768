import QtQuick
import QtTest
import Vokari.Ui
import "Pixels.js" as Px

Item {
    id: scene
    width: 200
    height: 320

    // Under the bar: a wheel event the bar refuses falls through to it.
    MouseArea {
        id: wheel_catcher
        property int wheels: 0
        anchors.fill: parent
        onWheel: (wheel) => wheels++
    }

    Rectangle {
        id: stage
        anchors.fill: parent
        color: Theme.window_background
    }

    // The host's viewport offset, bound two-way as the screens do.
    QtObject {
        id: host
        property real offset: 0
    }

    Component {
        id: bar_component
        PageScrollBar {
            x: 20
            y: 10
            height: 200
            page_height: 200
            scroll_range: 200
            viewport_y: host.offset
            onViewport_yChanged: host.offset = viewport_y
        }
    }

    TestCase {
        name: "PageScrollBar"
        when: windowShown

        SignalSpy { id: scrolled; signalName: "scrolled" }

        function make(props) {
            const b = createTemporaryObject(bar_component, stage, props || {})
            verify(b)
            scrolled.clear()
            scrolled.target = b
            return b
        }

        function init() {
            host.offset = 0
            wheel_catcher.wheels = 0
            mouseMove(stage, 190, 300)
        }

        function cleanup() {
            Theme.dark_mode = false
        }

        function test_thumb_data() {
            return [
                { tag: "nothing to scroll", h: 200, page: 200, range: 0, y: 0, length: 170, pos: 0 },
                { tag: "half way", h: 200, page: 200, range: 200, y: -100, length: 85, pos: 42.5 },
                { tag: "bottom", h: 200, page: 200, range: 200, y: -200, length: 85, pos: 85 },
                { tag: "very long content", h: 200, page: 200, range: 100000, y: 0, length: 18, pos: 0 },
                { tag: "past the end", h: 200, page: 200, range: 200, y: -500, length: 85, pos: 85 },
                { tag: "shorter than the buttons", h: 20, page: 20, range: 100, y: -50, length: 0, pos: 0 },
                { tag: "track shorter than 18", h: 40, page: 40, range: 1000, y: 0, length: 10, pos: 0 },
            ]
        }

        function test_thumb(row) {
            host.offset = row.y
            const b = make({ height: row.h, page_height: row.page, scroll_range: row.range })
            compare(b.track, Math.max(row.h - 30, 0))
            fuzzyCompare(b.thumb_length, row.length, 1e-6)
            fuzzyCompare(b.thumb_position, row.pos, 1e-6)
            const thumb = findChild(b, "thumb")
            compare([thumb.x, thumb.width, thumb.radius], [3.5, 8, 4])
        }

        function test_buttons_follow_the_ends_data() {
            return [
                { tag: "top", y: 0, up: false, down: true },
                { tag: "middle", y: -100, up: true, down: true },
                { tag: "bottom", y: -200, up: true, down: false },
                { tag: "no range", y: 0, range: 0, up: false, down: false },
            ]
        }

        function test_buttons_follow_the_ends(row) {
            host.offset = row.y
            const b = make(row.range === undefined ? {} : { scroll_range: row.range })
            compare(findChild(b, "up_button").enabled, row.up)
            compare(findChild(b, "down_button").enabled, row.down)
        }

        function test_arrow_clicks_step_and_clamp() {
            host.offset = -100
            const b = make({})
            mouseClick(findChild(b, "up_button"), 7, 7)
            compare(b.viewport_y, -60)
            compare(host.offset, -60)
            compare(scrolled.count, 1)
            mouseClick(findChild(b, "down_button"), 7, 7)
            mouseClick(findChild(b, "down_button"), 7, 7)
            compare(b.viewport_y, -140)
            host.offset = -190
            mouseClick(findChild(b, "down_button"), 7, 7)
            compare(b.viewport_y, -200)
            compare(scrolled.count, 4)
            // The end reached, the button does nothing more.
            mouseClick(findChild(b, "down_button"), 7, 7)
            compare(scrolled.count, 4)
        }

        function test_host_binding_survives() {
            const b = make({})
            mouseClick(findChild(b, "down_button"), 7, 7)
            compare(host.offset, -40)
            // The viewport scrolled by itself: the bar follows.
            host.offset = -150
            compare(b.viewport_y, -150)
        }

        function test_track_press_pages_data() {
            return [
                // Thumb of 85 px from 34 to 119 on the track (viewport at -80).
                { tag: "1 px above the thumb", at: 33, y: -80 + 175, dragging: false },
                { tag: "1 px below the thumb", at: 120, y: -80 - 175, dragging: false },
                { tag: "top edge of the thumb", at: 34, y: -80, dragging: true },
                { tag: "bottom edge of the thumb", at: 119, y: -80, dragging: true },
            ]
        }

        function test_track_press_pages(row) {
            host.offset = -80
            const b = make({})
            const track = findChild(b, "track")
            mousePress(track, 7, row.at)
            compare(b.dragging, row.dragging)
            compare(b.viewport_y, Math.min(0, Math.max(-200, row.y)))
            compare(scrolled.count, row.dragging ? 0 : 1)
            mouseRelease(track, 7, row.at)
        }

        function test_drag_moves_in_proportion() {
            host.offset = -100
            const b = make({})
            const track = findChild(b, "track")
            mousePress(track, 7, 60)
            verify(b.dragging)
            // free = 170 - 85 = 85 px of track for 200 px of content.
            mouseMove(track, 7, 77)
            fuzzyCompare(b.viewport_y, -100 - 200 * 17 / 85, 1e-6)
            mouseMove(track, 7, 300)
            compare(b.viewport_y, -200)
            mouseRelease(track, 7, 300)
            verify(scrolled.count >= 2)
        }

        function test_drag_reanchors_when_content_grows() {
            host.offset = -100
            const b = make({})
            const track = findChild(b, "track")
            mousePress(track, 7, 60)
            mouseMove(track, 7, 70)
            const before = b.viewport_y
            b.scroll_range = 400
            // The next move continues from where the pointer is: no jump.
            mouseMove(track, 7, 70)
            fuzzyCompare(b.viewport_y, before, 1e-6)
            mouseMove(track, 7, 71)
            const free = 170 - b.thumb_length
            fuzzyCompare(b.viewport_y, before - 400 * 1 / free, 1e-6)
            mouseRelease(track, 7, 71)
        }

        function test_wheel() {
            const b = make({})
            const track = findChild(b, "track")
            // Up at the top: stays, still reported.
            mouseWheel(track, 7, 50, 0, 120)
            compare(b.viewport_y, 0)
            compare(scrolled.count, 1)
            mouseWheel(track, 7, 50, 0, -120)
            compare(b.viewport_y, -40)
            compare(scrolled.count, 2)
            compare(wheel_catcher.wheels, 0)
            // A sideways wheel is not the bar's.
            mouseWheel(track, 7, 50, 120, 0)
            compare(scrolled.count, 2)
            compare(wheel_catcher.wheels, 1)
        }

        function test_disabled_does_nothing_but_shows_the_position() {
            host.offset = -100
            const b = make({ enabled: false })
            mouseClick(findChild(b, "up_button"), 7, 7)
            mousePress(findChild(b, "track"), 7, 5)
            mouseRelease(findChild(b, "track"), 7, 5)
            mouseWheel(findChild(b, "track"), 7, 50, 0, 120)
            compare(b.viewport_y, -100)
            compare(scrolled.count, 0)
            fuzzyCompare(b.thumb_position, 42.5, 1e-6)
        }

        function test_colours_data() {
            return [
                { tag: "light", dark: false, background: [252, 252, 252], thumb: [139, 139, 139], hot: [99, 99, 99] },
                { tag: "dark", dark: true, background: [44, 44, 44], thumb: [159, 159, 159], hot: [209, 209, 209] },
            ]
        }

        function test_colours(row) {
            Theme.dark_mode = row.dark
            host.offset = -100
            const b = make({})
            let image = grabImage(stage)
            // Background beside the thumb, and the thumb itself (x 3.5 to 11.5, track from y 15).
            verify(Px.near(Px.at(image, 20 + 1, 10 + 100), row.background.concat([255]), 1))
            verify(Px.near(Px.at(image, 20 + 7, 10 + 15 + 80), row.thumb.concat([255]), 2))
            // Over the thumb it lightens (dark) or darkens (light); so does a hovered arrow.
            mouseMove(findChild(b, "track"), 7, 80)
            compare(findChild(b, "thumb").color, Qt.rgba(row.hot[0] / 255, row.hot[1] / 255, row.hot[2] / 255, 1))
            mouseMove(findChild(b, "up_button"), 7, 7)
            compare(findChild(findChild(b, "up_button"), "arrow").fill_color, Qt.rgba(row.hot[0] / 255, row.hot[1] / 255, row.hot[2] / 255, 1))
            compare(findChild(findChild(b, "down_button"), "arrow").fill_color, Qt.rgba(row.thumb[0] / 255, row.thumb[1] / 255, row.thumb[2] / 255, 1))
        }

        function test_right_corners_round() {
            make({})
            make({ x: 60, corner_radius: 11 })
            const image = grabImage(stage)
            verify(Px.near(Px.at(image, 20 + 14, 10), [252, 252, 252, 255], 1))
            // Top-right corner cut away, top-left kept.
            verify(Px.near(Px.at(image, 60 + 14, 10), [250, 250, 250, 255], 1))
            verify(Px.near(Px.at(image, 60, 10), [252, 252, 252, 255], 1))
            verify(Px.near(Px.at(image, 60 + 14, 10 + 199), [250, 250, 250, 255], 1))
        }

        function test_not_accessible() {
            const b = make({})
            compare(b.Accessible.ignored, true)
        }
    }
}
