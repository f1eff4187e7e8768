import QtQuick
import QtTest
import Vokari.Ui
import "Pixels.js" as Px
import "../ui-support/Layout.js" as Layout

Item {
    width: 400
    height: 200

    Rectangle {
        id: stage
        width: 400
        height: 200
        color: Theme.window_background

        Item {
            id: key_catcher
            property var seen: []
            x: 20
            y: 20
            width: 360
            height: 160
            Keys.onPressed: (event) => seen.push(event.key)
        }
    }

    TestCase {
        id: test
        name: "Button"
        when: windowShown

        Component {
            id: button_component
            Button {
                width: 120
                height: 30
                text: "OK"
            }
        }

        SignalSpy { id: clicks; signalName: "clicked" }

        function make(props) {
            const b = createTemporaryObject(button_component, key_catcher, props || {})
            verify(b)
            clicks.clear()
            clicks.target = b
            return b
        }

        function init() {
            key_catcher.seen = []
            mouseMove(stage, 395, 195)
        }

        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
        }

        // Dark-theme and light-theme fills as the design gives them, [r, g, b, alpha 0-255].
        readonly property var fills: ({
            "primary": { normal: [[90, 140, 240, 255], [47, 111, 235, 255]], hover: [[106, 152, 243, 255], [41, 99, 210, 255]],
                         pressed: [[119, 162, 244, 255], [37, 90, 192, 255]] },
            "secondary": { normal: [[42, 42, 42, 255], [255, 255, 255, 255]], hover: [[49, 49, 49, 255], [244, 244, 244, 255]] },
            "danger": { normal: [[240, 99, 99, 255], [220, 38, 38, 255]], hover: [[242, 118, 115, 255], [193, 40, 37, 255]] },
            "dark": { normal: [[236, 236, 236, 255], [17, 17, 17, 255]], hover: [[204, 204, 204, 255], [43, 43, 43, 255]] },
            "link": { normal: [[0, 0, 0, 0], [0, 0, 0, 0]], hover: [[90, 140, 240, 26], [47, 111, 235, 26]] },
            "ghost": { normal: [[0, 0, 0, 0], [0, 0, 0, 0]], hover: [[236, 236, 236, 13], [17, 17, 17, 13]],
                       pressed: [[236, 236, 236, 23], [17, 17, 17, 23]] }
        })
        readonly property var contents: ({
            "primary": [[14, 26, 51], [255, 255, 255]],
            "secondary": [[236, 236, 236], [17, 17, 17]],
            "danger": [[31, 31, 31], [250, 250, 250]],
            "dark": [[31, 31, 31], [250, 250, 250]],
            // Darker (lighter) than the accent, so that it reads 4.5:1.
            "link": [[127, 166, 244], [37, 90, 192]],
            "ghost": [[236, 236, 236], [17, 17, 17]],
            "danger-ghost": [[240, 99, 99], [185, 28, 28]]
        })

        // Every other kind, the empty one and a capitalised one included, looks like "ghost".
        function look_of(kind) {
            return fills[kind] ? kind : "ghost"
        }

        function test_fill_data() {
            const rows = []
            for (const kind of ["primary", "secondary", "danger", "dark", "link", "ghost", "danger-ghost", "Primary", ""])
                for (const state of ["normal", "hover", "pressed"])
                    for (const dark of [true, false])
                        rows.push({ tag: (kind || "(empty)") + " " + state + " " + (dark ? "dark" : "light"),
                                    kind: kind, state: state, dark: dark })
            return rows
        }

        function test_fill(row) {
            Theme.dark_mode = row.dark
            const b = make({ kind: row.kind })
            if (row.state !== "normal")
                mouseMove(b, 6, 15)
            if (row.state === "pressed")
                mousePress(b, 6, 15)
            const look = fills[look_of(row.kind)]
            // Kinds without a pressed fill of their own keep the hover fill while pressed.
            const by_state = look[row.state] || look.hover
            const fill = by_state[row.dark ? 0 : 1]
            const expected = Px.over(Theme.window_background, Qt.rgba(fill[0] / 255, fill[1] / 255, fill[2] / 255, fill[3] / 255))
            const image = grabImage(stage)
            const got = Px.at(image, 20 + 6, 20 + 15)
            if (row.state === "pressed")
                mouseRelease(b, 6, 15)
            verify(Px.near(got, expected, 2), Px.describe(got, expected))

            const content = contents[row.kind] || contents.ghost
            const c = content[row.dark ? 0 : 1]
            compare(b.content_color, Qt.rgba(c[0] / 255, c[1] / 255, c[2] / 255, 1))
        }

        function test_border_and_shadow_data() {
            return [
                { tag: "primary dark", kind: "primary", dark: true, border: false, shadow: true },
                { tag: "primary light", kind: "primary", dark: false, border: false, shadow: true },
                { tag: "secondary light", kind: "secondary", dark: false, border: true, shadow: false },
                { tag: "secondary dark", kind: "secondary", dark: true, border: true, shadow: false },
                { tag: "danger light", kind: "danger", dark: false, border: false, shadow: false },
                { tag: "ghost light", kind: "ghost", dark: false, border: false, shadow: false },
            ]
        }

        function test_border_and_shadow(row) {
            Theme.dark_mode = row.dark
            const b = make({ kind: row.kind })
            const image = grabImage(stage)
            const bg = Px.channels(Theme.window_background)
            // Just under the bottom edge, in the middle: the shadow falls there (offset 2 px down).
            const below = Px.at(image, 20 + 60, 20 + 30 + 2)
            if (row.shadow)
                verify(below[0] < bg[0] - 1, "shadow below: " + Px.describe(below, bg))
            else
                verify(Px.near(below, bg, 0), "no shadow: " + Px.describe(below, bg))
            // The shadow's colour follows the theme: black at 0.40 in the dark theme, rgb(17,17,17) at 0.08 in the light.
            compare(findChild(b, "shadow").color, row.shadow ? (row.dark ? Qt.rgba(0, 0, 0, 0x66 / 255) : Qt.rgba(17 / 255, 17 / 255, 17 / 255, 0x14 / 255))
                                                             : Qt.rgba(0, 0, 0, 0))
            const edge = Px.at(image, 20 + 60, 20)
            const inside = Px.at(image, 20 + 60, 20 + 4)
            if (row.border)
                verify(Px.near(edge, row.dark ? [54, 54, 54, 255] : [229, 229, 229, 255], 3), "border: " + Px.describe(edge, [54, 54, 54, 255]))
            else
                verify(Px.near(edge, inside, 3), "no border: " + Px.describe(edge, inside))
        }

        function test_disabled_is_dim_and_inert() {
            const b = make({ kind: "primary", enabled: false })
            compare(b.opacity, 0.45)
            mouseMove(b, 6, 15)
            compare(b.hovered, false)
            mouseClick(b, 6, 15)
            b.Accessible.pressAction()
            compare(clicks.count, 0)
            // Not reachable by Tab.
            const other = make({ x: 140, text: "Next" })
            b.forceActiveFocus()
            compare(b.activeFocus, false)
            key_catcher.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(other.activeFocus)
        }

        // A shadow that turns clear leaves nothing drawn behind, and draws again with its colour back.
        function test_shadow_goes_and_comes_back_with_the_kind() {
            Theme.dark_mode = false
            const b = make({ kind: "primary" })
            const bg = Px.channels(Theme.window_background)
            const below = () => Px.at(grabImage(stage), 20 + 60, 20 + 30 + 2)
            verify(below()[0] < bg[0] - 1, "primary: " + Px.describe(below(), bg))
            b.kind = "ghost"
            verify(Px.near(below(), bg, 0), "ghost: " + Px.describe(below(), bg))
            b.kind = "primary"
            verify(below()[0] < bg[0] - 1, "primary again: " + Px.describe(below(), bg))
            // A shown shadow that changes colour draws in the new one.
            Theme.dark_mode = true
            const dark_bg = Px.channels(Theme.window_background)
            verify(below()[0] < dark_bg[0] - 1, "primary dark: " + Px.describe(below(), dark_bg))
        }

        function test_disabled_look_is_translucent() {
            Theme.dark_mode = false
            make({ kind: "dark", enabled: false })
            const got = Px.at(grabImage(stage), 20 + 6, 20 + 15)
            // rgb(17,17,17) at 45 % over rgb(250,250,250).
            const expected = Px.over(Theme.window_background, Qt.rgba(17 / 255, 17 / 255, 17 / 255, 0.45))
            verify(Px.near(got, expected, 3), Px.describe(got, expected))
        }

        function test_click_activates_without_focus() {
            const b = make({})
            mouseClick(b, 60, 15)
            compare(clicks.count, 1)
            compare(b.activeFocus, false)
            verify(!findChild(b, "focus_ring").visible)
        }

        function test_tab_focus_shows_ring() {
            const b = make({})
            key_catcher.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(b.activeFocus)
            const ring = findChild(b, "focus_ring")
            verify(ring.visible)
            compare([ring.x, ring.y, ring.width, ring.height, ring.radius, ring.border.width], [-3, -3, 126, 36, 12, 3])
            // Opaque: the translucent accent stood 1.4:1 against the window.
            compare(ring.border.color, Qt.rgba(47 / 255, 111 / 255, 235 / 255, 1))
            Theme.dark_mode = true
            compare(ring.border.color, Qt.rgba(90 / 255, 140 / 255, 240 / 255, 1))
            // The ring stands 3 px out of the body, drawn in the accent.
            const image = grabImage(stage)
            const out = Px.at(image, 20 + 60, 20 - 2)
            verify(!Px.near(out, Theme.window_background, 2), "ring above the body")
        }

        // The ring stands apart from a body of its own hue: a gap of the card's colour lies
        // between them, 3:1 against the fill of every filled kind, in both themes.
        function test_focus_ring_stands_apart_from_a_filled_body() {
            for (const dark of [false, true]) {
                Theme.dark_mode = dark
                for (const kind of ["primary", "danger", "dark", "secondary"]) {
                    const b = make({ kind: kind })
                    b.forceActiveFocus(Qt.TabFocusReason)
                    verify(b.activeFocus)
                    const ring = findChild(b, "focus_ring")
                    const gap = findChild(b, "ring_gap")
                    verify(ring.visible && gap.visible)
                    compare([gap.mapToItem(b, 0, 0).x, gap.mapToItem(b, 0, 0).y, gap.width - gap.border.width * 2], [-1, -1, b.width])
                    const where = kind + (dark ? " dark" : " light")
                    verify(Layout.contrast(gap.border.color, b.fill) >= 3 || Layout.contrast(ring.border.color, b.fill) >= 3,
                           where + ": ring " + ring.border.color + ", gap " + gap.border.color + " on " + b.fill)
                }
            }
        }

        function test_keys_data() {
            return [
                { tag: "space", key: Qt.Key_Space, activates: true },
                { tag: "return", key: Qt.Key_Return, activates: true },
                { tag: "enter", key: Qt.Key_Enter, activates: true },
                { tag: "letter", key: Qt.Key_A, activates: false },
                { tag: "escape", key: Qt.Key_Escape, activates: false },
            ]
        }

        function test_keys(row) {
            const b = make({})
            b.forceActiveFocus(Qt.TabFocusReason)
            keyClick(row.key)
            compare(clicks.count, row.activates ? 1 : 0)
            // Keys the button does not use reach the enclosing scope.
            compare(key_catcher.seen.indexOf(row.key) >= 0, !row.activates)
        }

        function test_accessibility() {
            const b = make({ text: "Start" })
            compare(b.Accessible.role, Accessible.Button)
            compare(b.Accessible.name, "Start")
            b.accessible_label = "清除搜索"
            compare(b.Accessible.name, "清除搜索")
            const both_empty = make({ text: "" })
            compare(both_empty.Accessible.name, "")
            both_empty.Accessible.pressAction()
            compare(clicks.count, 1)
        }

        function test_content_choice_data() {
            return [
                { tag: "label", props: {}, label: true, icon_row: false, glyph: false, swap: false },
                { tag: "icon", props: { icon: "close", text: "" }, label: false, icon_row: true, glyph: false, swap: false },
                { tag: "icon and text", props: { icon: "copy" }, label: false, icon_row: true, glyph: false, swap: false },
                { tag: "sun hides text", props: { glyph: "sun" }, label: false, icon_row: false, glyph: true, swap: false },
                { tag: "moon", props: { glyph: "moon" }, label: false, icon_row: false, glyph: true, swap: false },
                { tag: "unknown glyph", props: { glyph: "star" }, label: false, icon_row: false, glyph: false, swap: false },
                { tag: "swap", props: { show_swap: true }, label: false, icon_row: false, glyph: false, swap: true },
            ]
        }

        function test_content_choice(row) {
            const b = make(row.props)
            compare(findChild(b, "label").visible, row.label)
            compare(findChild(b, "icon_row").item !== null, row.icon_row)
            compare(findChild(b, "glyph").visible, row.glyph)
            compare(findChild(b, "swap").visible, row.swap)
            if (row.icon_row) {
                // The text shows once, in the icon row.
                const caption = findChild(findChild(b, "icon_row").item, "caption")
                compare(caption.visible, b.text !== "")
            }
        }

        function test_icon_row_geometry() {
            const icon_only = make({ icon: "close", text: "", width: 30, height: 30 })
            const icon = findChild(findChild(icon_only, "icon_row").item, "icon")
            const p = icon.mapToItem(icon_only, 0, 0)
            compare([p.x, p.y, icon.width, icon.height], [6, 6, 18, 18])

            const with_text = make({ icon: "copy", text: "Copy", width: 160, height: 36 })
            const row = findChild(with_text, "icon_row").item
            const caption = findChild(row, "caption")
            const content = 18 + 8 + caption.implicitWidth
            const q = findChild(row, "icon").mapToItem(with_text, 0, 0)
            fuzzyCompare(q.x, (160 - content) / 2, 0.01)
            compare(q.y, 9)
            fuzzyCompare(caption.x, q.x + 26, 0.01)
            // The row asks for its content plus 12 px at each side.
            fuzzyCompare(row.implicitWidth, content + 24, 0.01)
        }

        function test_chevron_narrows_label() {
            const b = make({ show_chevron: true, width: 120 })
            const chevron = findChild(b, "chevron")
            verify(chevron.visible)
            compare([chevron.x, chevron.y, chevron.width, chevron.height], [97, 12, 10, 6])
            compare(findChild(b, "label").width, 92)
        }

        function test_theme_switch_recolours_at_once() {
            const b = make({ kind: "secondary" })
            compare(findChild(b, "body").color, Qt.color("#FFFFFF"))
            compare(findChild(b, "label").color, Qt.color("#111111"))
            Theme.dark_mode = true
            compare(findChild(b, "body").color, Qt.color("#2A2A2A"))
            compare(findChild(b, "label").color, Qt.color("#ECECEC"))
            compare(findChild(b, "body").border.color, Qt.color("#363636"))
        }

        function test_size_hints() {
            compare(make({ height: 30 }).implicitWidth, 64)
            compare(make({ height: 36 }).implicitWidth, 80)
        }
    }
}
