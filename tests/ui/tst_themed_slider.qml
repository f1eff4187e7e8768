import QtQuick
import QtTest
import Vokari.Ui

// The themed slider reads as its value: the accent fill runs from the start to the handle, so a
// full slider looks full and an empty one empty, in both themes and from the keyboard too.
Item {
    id: scene
    width: 400
    height: 200

    Component {
        id: slider_component
        ThemedSlider {
            x: 20
            y: 20
            width: 200
            height: 28
            from: 0
            to: 100
            stepSize: 1
        }
    }

    TestCase {
        name: "ThemedSlider"
        when: windowShown

        function cleanup() {
            Theme.dark_mode = false
        }

        function test_fill_follows_the_value_data() {
            const rows = []
            for (const dark of [false, true])
                for (const value of [0, 30, 100])
                    rows.push({ tag: value + "% " + (dark ? "dark" : "light"), value: value, dark: dark })
            return rows
        }

        function test_fill_follows_the_value(row) {
            Theme.dark_mode = row.dark
            const s = createTemporaryObject(slider_component, scene, { value: row.value })
            const track = findChild(s, "slider_track")
            const fill = findChild(s, "slider_fill")
            const handle = findChild(s, "slider_handle")
            fuzzyCompare(fill.width, track.width * row.value / 100, 0.5)
            compare(fill.color, Theme.accent)
            compare(track.color, Theme.slider_track)
            compare(handle.color, Theme.accent)
            // The handle stands at the fill's end.
            fuzzyCompare(handle.x + handle.width / 2 - s.leftPadding,
                         handle.width / 2 + row.value / 100 * (s.availableWidth - handle.width), 0.5)
        }

        function test_keys_grow_the_fill_and_show_the_ring() {
            const s = createTemporaryObject(slider_component, scene, { value: 50 })
            const fill = findChild(s, "slider_fill")
            const ring = findChild(s, "slider_focus_ring")
            verify(!ring.visible)
            s.forceActiveFocus(Qt.TabFocusReason)
            verify(ring.visible)
            compare(ring.border.color, Theme.focus_ring)
            const before = fill.width
            keyClick(Qt.Key_Right)
            compare(s.value, 51)
            verify(fill.width > before)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            compare(s.value, 49)
            verify(fill.width < before)
        }
    }
}
