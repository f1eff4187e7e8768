import QtQuick
import QtTest
import Vokari.Ui
import "Pixels.js" as Px

Item {
    id: scene
    width: 400
    height: 200

    Rectangle {
        id: stage
        anchors.fill: parent
        color: Theme.window_background

        Item {
            id: key_catcher
            property var seen: []
            anchors.fill: parent
            Keys.onPressed: (event) => seen.push(event.key)
        }
    }

    Component {
        id: nav_component
        NavIcon {
            x: 20
            y: 20
            width: 184
            label: "通用"
        }
    }

    Component {
        id: toggle_component
        ToggleSwitch {
            x: 20
            y: 100
        }
    }

    TestCase {
        name: "NavAndToggle"
        when: windowShown

        SignalSpy { id: clicks; signalName: "clicked" }
        SignalSpy { id: toggles; signalName: "toggled" }

        function make_nav(props) {
            const n = createTemporaryObject(nav_component, key_catcher, props || {})
            verify(n)
            clicks.clear()
            clicks.target = n
            return n
        }

        function make_toggle(props) {
            const t = createTemporaryObject(toggle_component, key_catcher, props || {})
            verify(t)
            toggles.clear()
            toggles.target = t
            return t
        }

        function init() {
            key_catcher.seen = []
            mouseMove(stage, 395, 195)
        }

        function cleanup() {
            Theme.dark_mode = false
        }

        function test_nav_label_placement_data() {
            return [
                { tag: "no icon", icon: "", x: 10, width: 164, drawn: false },
                { tag: "globe", icon: "globe", x: 38, width: 136, drawn: true },
                { tag: "unknown name", icon: "Globe", x: 38, width: 136, drawn: false },
                { tag: "settings", icon: "settings", x: 38, width: 136, drawn: true },
            ]
        }

        function test_nav_label_placement(row) {
            const n = make_nav({ icon: row.icon })
            const label = findChild(n, "label")
            compare([label.x, label.width, label.height], [row.x, row.width, 36])
            const icon = findChild(n, "icon")
            compare([icon.x, icon.y, icon.width, icon.height], [10, 9, 18, 18])
            compare(icon.known, row.drawn)
            compare(icon.path !== "", row.drawn)
        }

        function test_nav_icons_are_the_nine() {
            const n = make_nav({})
            for (const name of ["contact", "wave", "clock", "settings", "globe", "headphones", "monitor", "user", "receipt"]) {
                n.icon = name
                verify(findChild(n, "icon").known, name)
                verify(findChild(n, "icon").valid, name)
            }
            n.icon = "search"
            verify(!findChild(n, "icon").known)
        }

        function test_nav_backgrounds_data() {
            const rows = []
            for (const dark of [false, true]) {
                const d = dark ? " dark" : " light"
                rows.push({ tag: "idle" + d, dark: dark, active: false, hover: false, alpha: 0 })
                rows.push({ tag: "hovered" + d, dark: dark, active: false, hover: true, alpha: 13 })
                rows.push({ tag: "active" + d, dark: dark, active: true, hover: false, alpha: 23 })
                rows.push({ tag: "active and hovered" + d, dark: dark, active: true, hover: true, alpha: 23 })
            }
            return rows
        }

        function test_nav_backgrounds(row) {
            Theme.dark_mode = row.dark
            const n = make_nav({ active: row.active })
            if (row.hover)
                mouseMove(n, 100, 18)
            const got = Px.at(grabImage(stage), 20 + 150, 20 + 18)
            const base = row.dark ? 236 : 17
            const expected = Px.over(Theme.window_background, Qt.rgba(base / 255, base / 255, base / 255, row.alpha / 255))
            verify(Px.near(got, expected, 1), Px.describe(got, expected))
            compare(findChild(n, "label").font.weight, row.active ? 500 : 400)
            compare(findChild(n, "label").color, Qt.color(row.dark ? "#ECECEC" : "#111111"))
            compare(findChild(n, "icon").color, Qt.color(row.dark ? "#ECECEC" : "#111111"))
        }

        function test_nav_activation_data() {
            return [
                { tag: "click", via: "click", fires: 1 },
                { tag: "space", via: Qt.Key_Space, fires: 1 },
                { tag: "return", via: Qt.Key_Return, fires: 1 },
                { tag: "letter", via: Qt.Key_A, fires: 0 },
                { tag: "tab", via: Qt.Key_Tab, fires: 0 },
                { tag: "accessibility", via: "press", fires: 1 },
            ]
        }

        function test_nav_activation(row) {
            const n = make_nav({ icon: "globe" })
            compare(n.Accessible.role, Accessible.Button)
            compare(n.Accessible.name, "通用")
            if (row.via === "click") {
                mouseClick(n, 50, 18)
                compare(n.activeFocus, false)
            } else if (row.via === "press") {
                n.Accessible.pressAction()
            } else {
                n.forceActiveFocus(Qt.TabFocusReason)
                verify(findChild(n, "focus_ring").visible)
                keyClick(row.via)
            }
            compare(clicks.count, row.fires)
            if (row.via === Qt.Key_A)
                compare(key_catcher.seen, [Qt.Key_A])
        }

        function test_nav_other_name() {
            const n = make_nav({ selected: true })
            compare(n.active, true)
        }

        function test_toggle_sizes_data() {
            return [
                { tag: "empty labels", off: "", on: "" },
                { tag: "language", off: "简体中文", on: "English" },
                { tag: "theme", off: "浅色", on: "深色" },
            ]
        }

        function test_toggle_sizes(row) {
            const t = make_toggle({ off_label: row.off, on_label: row.on })
            const off = findChild(t, "off_segment"), on = findChild(t, "on_segment")
            compare(t.height, 36)
            fuzzyCompare(t.width, off.width + on.width + 8, 1e-6)
            compare([off.x, off.y, off.height], [3, 3, 30])
            fuzzyCompare(on.x, 3 + off.width + 2, 1e-6)
            if (row.off === "")
                compare([off.width, on.width, t.width], [24, 24, 56])
            else
                verify(off.width > 24)
        }

        function test_toggle_chosen_looks_data() {
            return [
                { tag: "off light", checked: false, dark: false },
                { tag: "on light", checked: true, dark: false },
                { tag: "off dark", checked: false, dark: true },
                { tag: "on dark", checked: true, dark: true },
            ]
        }

        function test_toggle_chosen_looks(row) {
            Theme.dark_mode = row.dark
            const t = make_toggle({ off_label: "浅色", on_label: "深色", checked: row.checked })
            const chosen = findChild(t, row.checked ? "on_segment" : "off_segment")
            const other = findChild(t, row.checked ? "off_segment" : "on_segment")
            compare(findChild(chosen, "label").color, Qt.color(row.dark ? "#ECECEC" : "#111111"))
            compare(findChild(other, "label").color, Qt.color(row.dark ? "#A1A1A1" : "#6B6B6B"))
            // Outlined in both themes: the pill alone is nearly the tray's shade.
            compare(findChild(chosen, "outline").visible, true)
            compare(findChild(chosen, "outline").border.color, Qt.color(row.dark ? "#8C8C8C" : "#808080"))
            compare(findChild(other, "outline").visible, false)
            compare(chosen.Accessible.checked, true)
            compare(other.Accessible.checked, false)
            compare(chosen.Accessible.role, Accessible.RadioButton)
            // The pill: raised surface under the chosen segment, nothing under the other.
            const image = grabImage(stage)
            const pill = row.dark ? [55, 55, 55, 255] : [255, 255, 255, 255]
            const p = chosen.mapToItem(stage, 2, 15)
            verify(Px.near(Px.at(image, p.x, p.y), pill, 2), Px.describe(Px.at(image, p.x, p.y), pill))
            const tray = Px.over(Theme.window_background, Qt.rgba(row.dark ? 236 / 255 : 17 / 255, row.dark ? 236 / 255 : 17 / 255,
                                                                  row.dark ? 236 / 255 : 17 / 255, 13 / 255))
            const q = other.mapToItem(stage, 2, 15)
            verify(Px.near(Px.at(image, q.x, q.y), tray, 2), Px.describe(Px.at(image, q.x, q.y), tray))
        }

        function test_toggle_reports_without_changing() {
            const t = make_toggle({ off_label: "A", on_label: "B" })
            mouseClick(findChild(t, "on_segment"), 5, 15)
            compare(toggles.count, 1)
            compare(toggles.signalArguments[0][0], true)
            compare(t.checked, false)
            // The chosen segment again: reported again.
            mouseClick(findChild(t, "off_segment"), 5, 15)
            mouseClick(findChild(t, "off_segment"), 5, 15)
            compare(toggles.count, 3)
            compare(toggles.signalArguments[2][0], false)
            compare(findChild(t, "off_segment").activeFocus, false)
        }

        function test_toggle_keys_and_accessibility() {
            const t = make_toggle({ off_label: "A", on_label: "B", checked: true })
            key_catcher.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            const off = findChild(t, "off_segment"), on = findChild(t, "on_segment")
            verify(off.activeFocus)
            key_catcher.seen = []
            verify(findChild(off, "focus_ring").visible)
            verify(!findChild(on, "focus_ring").visible)
            keyClick(Qt.Key_Space)
            compare(toggles.signalArguments[0][0], false)
            keyClick(Qt.Key_A)
            compare(toggles.count, 1)
            compare(key_catcher.seen, [Qt.Key_A])
            keyClick(Qt.Key_Tab)
            verify(on.activeFocus)
            keyClick(Qt.Key_Return)
            compare(toggles.signalArguments[1][0], true)
            on.Accessible.pressAction()
            compare(toggles.count, 3)
            compare([off.Accessible.name, on.Accessible.name], ["A", "B"])
        }

        function test_toggle_pill_fades() {
            const t = make_toggle({ off_label: "A", on_label: "B" })
            const pill = findChild(findChild(t, "on_segment"), "pill")
            compare(pill.color.a, 0)
            t.checked = true
            // Labels switch at once; the pill takes 150 ms.
            compare(findChild(findChild(t, "on_segment"), "label").color, Qt.color("#111111"))
            verify(pill.color.a < 1)
            tryCompare(pill.color, "a", 1, 1000)
            compare(findChild(findChild(t, "on_segment"), "pill_fade").duration, 150)
            // A switch of the theme fades the fill too, from white to rgb(55, 55, 55).
            Theme.dark_mode = true
            verify(pill.color.r > 55 / 255 + 0.01)
            tryVerify(() => Math.abs(pill.color.r - 55 / 255) < 0.002, 1000)
        }
    }
}
