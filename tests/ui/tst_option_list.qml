import QtQuick
import QtTest
import Vokari.Ui
import "Pixels.js" as Px

Item {
    id: scene
    width: 400
    height: 400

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
        id: row_component
        OptionRow {
            x: 20
            y: 20
            width: 280
            label: "Doubao AST 2.0"
        }
    }

    Component {
        id: list_component
        OptionListView {
            x: 20
            y: 20
            width: 240
            height: 120
        }
    }

    TestCase {
        name: "OptionList"
        when: windowShown

        SignalSpy { id: clicks; signalName: "clicked" }
        SignalSpy { id: row_clicks; signalName: "row_clicked" }

        function make_row(props) {
            const r = createTemporaryObject(row_component, key_catcher, props || {})
            verify(r)
            clicks.clear()
            clicks.target = r
            return r
        }

        function make_list(props) {
            const l = createTemporaryObject(list_component, stage, props || {})
            verify(l)
            row_clicks.clear()
            row_clicks.target = l
            return l
        }

        function rows_of(l) {
            const out = []
            const column = findChild(l, "viewport").contentItem.children[0]
            for (let i = 0; i < column.children.length; ++i) {
                if (column.children[i].label !== undefined)
                    out.push(column.children[i])
            }
            return out
        }

        function init() {
            key_catcher.seen = []
            mouseMove(stage, 395, 395)
        }

        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
            PlatformInfo.windows_platform = true
        }

        function test_row_geometry_data() {
            return [
                { tag: "one line", props: {}, height: 40, icon_y: 11, label: [10, 9.5] },
                { tag: "two lines", props: { detail: "未配置密钥" }, height: 55, icon_y: 18.5, label: [10, 8] },
                { tag: "key icon", props: { show_key_icon: true }, height: 40, icon_y: 11, label: [38, 9.5] },
                { tag: "key icon two lines", props: { show_key_icon: true, detail: "x" }, height: 55, icon_y: 18.5, label: [38, 8] },
            ]
        }

        function test_row_geometry(row) {
            const r = make_row(Object.assign({ selected: true }, row.props))
            compare(r.height, row.height)
            const label = findChild(r, "label")
            compare([label.x, label.y, label.height], row.label.concat([21]))
            const check = findChild(r, "check_mark")
            compare([check.x, check.y, check.width, check.height], [252, row.icon_y, 18, 18])
            const key = findChild(r, "key_icon")
            compare(key.visible, !!row.props.show_key_icon)
            compare([key.x, key.y], [10, row.icon_y])
            const detail = findChild(r, "detail")
            compare(detail.visible, !!row.props.detail)
            compare([detail.x, detail.y, detail.height], [10, 29, 18])
        }

        function test_row_widths_data() {
            return [
                { tag: "fill 280", width: 280, key: false, label: 232, detail: 232 },
                { tag: "fill 60", width: 60, key: false, label: 12, detail: 12 },
                { tag: "fill 60 key", width: 60, key: true, label: 0, detail: 12 },
                { tag: "fill 40", width: 40, key: false, label: 0, detail: 0 },
            ]
        }

        function test_row_widths(row) {
            const r = make_row({ fill_width: true, width: row.width, show_key_icon: row.key, detail: "detail" })
            compare(findChild(r, "label").width, row.label)
            compare(findChild(r, "detail").width, row.detail)
            compare(r.implicitWidth, 0)
        }

        function test_row_natural_width() {
            const r = make_row({ detail: "a much longer second line than the label" })
            const wider = findChild(r, "detail").implicitWidth
            fuzzyCompare(r.implicitWidth, 48 + wider, 0.01)
            r.show_key_icon = true
            fuzzyCompare(r.implicitWidth, 76 + wider, 0.01)
        }

        function test_row_accessible_label_data() {
            return [
                { tag: "plain", props: {}, zh: "Doubao AST 2.0", en: "Doubao AST 2.0" },
                { tag: "detail", props: { detail: "未配置密钥" }, zh: "Doubao AST 2.0 · 未配置密钥", en: "Doubao AST 2.0 · 未配置密钥" },
                { tag: "selected", props: { selected: true }, zh: "Doubao AST 2.0 · 已选择", en: "Doubao AST 2.0 · Selected" },
                { tag: "both", props: { selected: true, detail: "即将上架" }, zh: "Doubao AST 2.0 · 即将上架 · 已选择", en: "Doubao AST 2.0 · 即将上架 · Selected" },
            ]
        }

        function test_row_accessible_label(row) {
            const r = make_row(row.props)
            compare(r.Accessible.role, Accessible.Button)
            compare(r.Accessible.name, row.zh)
            UiText.english = true
            compare(r.Accessible.name, row.en)
        }

        function test_row_states_data() {
            return [
                { tag: "light hover", dark: false, state: "hover", alpha: 13 },
                { tag: "light pressed", dark: false, state: "pressed", alpha: 23 },
                { tag: "dark hover", dark: true, state: "hover", alpha: 13 },
                { tag: "dark pressed", dark: true, state: "pressed", alpha: 23 },
                { tag: "disabled hover", dark: false, state: "hover", alpha: 0, disabled: true },
            ]
        }

        function test_row_states(row) {
            Theme.dark_mode = row.dark
            const r = make_row({ enabled: !row.disabled })
            mouseMove(r, 5, 20)
            if (row.state === "pressed")
                mousePress(r, 5, 20)
            const got = Px.at(grabImage(stage), 20 + 5, 20 + 20)
            if (row.state === "pressed")
                mouseRelease(r, 5, 20)
            const base = row.dark ? 236 : 17
            const expected = Px.over(Theme.window_background, Qt.rgba(base / 255, base / 255, base / 255, row.alpha / 255))
            verify(Px.near(got, expected, 1), Px.describe(got, expected))
        }

        function test_row_label_colours_data() {
            return [
                { tag: "normal", props: {}, colour: "#111111", weight: 400 },
                { tag: "selected", props: { selected: true }, colour: "#111111", weight: 500 },
                { tag: "muted", props: { muted: true }, colour: "#6B6B6B", weight: 400 },
                { tag: "disabled selected", props: { enabled: false, selected: true }, colour: "#6B6B6B", weight: 500 },
            ]
        }

        function test_row_label_colours(row) {
            const r = make_row(row.props)
            const label = findChild(r, "label")
            compare(label.color, Qt.color(row.colour))
            compare(label.font.weight, row.weight)
            compare(findChild(r, "check_mark").visible, !!row.props.selected)
        }

        function test_row_activation_data() {
            return [
                { tag: "click", enabled: true, muted: false, via: "click", fires: 1 },
                { tag: "muted click", enabled: true, muted: true, via: "click", fires: 1 },
                { tag: "disabled click", enabled: false, muted: false, via: "click", fires: 0 },
                { tag: "space", enabled: true, muted: false, via: "space", fires: 1 },
                { tag: "return", enabled: true, muted: false, via: "return", fires: 1 },
                { tag: "letter", enabled: true, muted: false, via: "letter", fires: 0 },
                { tag: "accessibility", enabled: true, muted: false, via: "press action", fires: 1 },
                { tag: "disabled accessibility", enabled: false, muted: false, via: "press action", fires: 0 },
            ]
        }

        function test_row_activation(row) {
            const r = make_row({ enabled: row.enabled, muted: row.muted })
            if (row.via === "click") {
                mouseClick(r, 100, 20)
                // A click never moves the keyboard focus to the row.
                compare(r.activeFocus, false)
                verify(!findChild(r, "focus_ring").visible)
            } else if (row.via === "press action") {
                r.Accessible.pressAction()
            } else {
                r.forceActiveFocus(Qt.TabFocusReason)
                keyClick(row.via === "space" ? Qt.Key_Space : row.via === "return" ? Qt.Key_Return : Qt.Key_A)
                if (row.via === "letter")
                    compare(key_catcher.seen, [Qt.Key_A])
            }
            compare(clicks.count, row.fires)
            // The row never selects itself.
            compare(r.selected, false)
        }

        function test_row_focus_ring() {
            const r = make_row({})
            const ring = findChild(r, "focus_ring")
            verify(!ring.visible)
            key_catcher.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(r.activeFocus)
            verify(ring.visible)
            compare(ring.border.width, 2)
            compare(ring.border.color, Qt.rgba(47 / 255, 111 / 255, 235 / 255, 1))
            key_catcher.forceActiveFocus()
            verify(!ring.visible)
            r.highlighted = true
            verify(ring.visible)
        }

        function test_row_other_names() {
            const r = make_row({ text: "English", secondary_text: "en", dimmed: true, full_width: true })
            compare([r.label, r.detail, r.muted, r.fill_width], ["English", "en", true, true])
        }

        // Right-to-left names start at the row's left edge like every other name.
        function test_row_right_to_left_names_start_left_data() {
            return [
                { tag: "Arabic", label: "العربية", detail: "Arabic" },
                { tag: "Urdu under a Latin detail", label: "اردو", detail: "乌尔都语" },
                { tag: "Hebrew detail", label: "Hebrew", detail: "עברית" },
            ]
        }
        function test_row_right_to_left_names_start_left(row) {
            const r = make_row({ label: row.label, detail: row.detail, fill_width: true })
            for (const name of ["label", "detail"]) {
                const t = findChild(r, name)
                compare(t.effectiveHorizontalAlignment, Text.AlignLeft, name)
                verify(t.contentWidth < t.width - 40, name)
            }
        }

        function test_list_overflow_data() {
            return [
                { tag: "empty", count: 0, windows: true, bar: false },
                { tag: "fits", count: 2, windows: true, bar: false },
                { tag: "exactly fills", count: 3, windows: true, bar: false },
                { tag: "one more", count: 4, windows: true, bar: true },
                { tag: "one more, not Windows", count: 4, windows: false, bar: false },
            ]
        }

        function test_list_overflow(row) {
            PlatformInfo.windows_platform = row.windows
            const model = []
            for (let i = 0; i < row.count; ++i)
                model.push("Device " + i)
            const l = make_list({ model: model })
            compare(l.content_height, row.count * 40)
            compare(l.content_overflows, row.count * 40 > 120)
            const bar = findChild(l, "page_scroll_bar")
            compare(bar.item !== null, row.bar)
            const rows = rows_of(l)
            compare(rows.length, row.count)
            const width = row.bar ? 225 : 240
            for (let i = 0; i < rows.length; ++i) {
                compare(rows[i].width, width)
                compare(rows[i].y, i * 40)
                compare(rows[i].height, 40)
            }
            if (row.bar) {
                compare([bar.x, bar.y, bar.height], [225, 0, 120])
                compare(bar.item.scroll_range, 40)
                compare(bar.item.page_height, 120)
            }
        }

        function test_list_rows_follow_indices() {
            const l = make_list({ model: ["默认麦克风", "Headset A", "Headset B"], selected_index: 1, current_index: 1, first_row_muted: true })
            const rows = rows_of(l)
            compare(rows.map(r => r.selected), [false, true, false])
            compare(rows.map(r => r.highlighted), [false, true, false])
            compare(rows.map(r => r.muted), [true, false, false])
            compare(rows.map(r => r.label), ["默认麦克风", "Headset A", "Headset B"])
            compare(l.Accessible.role, Accessible.List)
            l.selected_index = -1
            compare(rows.map(r => r.selected), [false, false, false])
        }

        function test_list_click_reports_index() {
            const l = make_list({ model: ["a", "b", "c"], first_row_muted: true })
            mouseClick(rows_of(l)[2], 50, 20)
            compare(row_clicks.count, 1)
            compare(row_clicks.signalArguments[0][0], 2)
            mouseClick(rows_of(l)[0], 50, 20)
            compare(row_clicks.signalArguments[1][0], 0)
            // Nothing moves until the host says so.
            compare(l.selected_index, 0)
        }

        function test_list_keeps_current_row_in_view() {
            const model = []
            for (let i = 0; i < 10; ++i)
                model.push("Row " + i)
            const l = make_list({ model: model })
            compare(l.scroll_offset, 0)
            l.current_index = 5
            compare(l.scroll_offset, -120)
            compare(findChild(l, "viewport").contentY, 120)
            l.current_index = 1
            compare(l.scroll_offset, -40)
            l.current_index = 2
            compare(l.scroll_offset, -40)
            // Out of range: only clamps.
            l.scroll_offset = -500
            l.current_index = -1
            compare(l.scroll_offset, -280)
            l.current_index = 12
            compare(l.scroll_offset, -280)
        }

        // A wheel notch moves the list one 48 px step (the host's offset with it), and stops at its end.
        function test_list_wheel_notch_moves_one_step() {
            const model = []
            for (let i = 0; i < 10; ++i)
                model.push("Row " + i)
            const l = make_list({ model: model })
            const viewport = findChild(l, "viewport")
            mouseWheel(viewport, 100, 60, 0, -120)
            compare(viewport.contentY, 48)
            compare(l.scroll_offset, -48)
            mouseWheel(viewport, 100, 60, 0, -1200)
            compare(l.scroll_offset, -280)
        }

        function test_list_clamps_when_the_model_shrinks() {
            const l = make_list({ model: ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9"], current_index: 9 })
            compare(l.scroll_offset, -280)
            l.model = ["0", "1", "2", "3"]
            compare(l.scroll_offset, -40)
        }

        function test_list_without_height_waits() {
            const l = make_list({ height: 0, model: ["0", "1", "2", "3", "4", "5"], current_index: 5 })
            compare(l.scroll_offset, 0)
            l.height = 80
            compare(l.scroll_offset, -160)
        }

        function test_list_scroll_bar_moves_rows() {
            const l = make_list({ model: ["0", "1", "2", "3", "4", "5"] })
            const bar = findChild(l, "page_scroll_bar").item
            const spy = createTemporaryObject(scroll_spy, l, { target: l })
            mouseClick(findChild(bar, "down_button"), 7, 7)
            compare(l.scroll_offset, -40)
            compare(findChild(l, "viewport").contentY, 40)
            compare(spy.count, 1)
            // Scrolling the viewport moves the bar.
            findChild(l, "viewport").contentY = 80
            compare(bar.viewport_y, -80)
        }

        Component {
            id: scroll_spy
            SignalSpy { signalName: "scroll_requested" }
        }
    }
}
