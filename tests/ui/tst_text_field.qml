import QtQuick
import QtTest
import Vokari.Ui
import "Pixels.js" as Px

Item {
    id: scene
    width: 500
    height: 300

    Rectangle {
        id: stage
        anchors.fill: parent
        color: Theme.window_background
    }

    // The host's own state, bound two-way as the screens do.
    QtObject {
        id: host
        property string value: ""
    }

    Component {
        id: bound_field
        TextField {
            x: 20
            y: 20
            width: 300
            text: host.value
            onEdited: (t) => host.value = t
        }
    }

    Component {
        id: plain_field
        TextField {
            x: 20
            y: 20
            width: 300
        }
    }

    Component {
        id: next_stop
        Rectangle {
            x: 20
            y: 200
            width: 50
            height: 20
            activeFocusOnTab: true
        }
    }

    TestCase {
        name: "TextField"
        when: windowShown

        SignalSpy { id: edited; signalName: "edited" }
        SignalSpy { id: accepted; signalName: "accepted" }
        SignalSpy { id: tabs; signalName: "tab_pressed" }

        function make(component, props) {
            const f = createTemporaryObject(component, stage, props || {})
            verify(f)
            for (const spy of [edited, accepted, tabs]) {
                spy.clear()
                spy.target = f
            }
            return f
        }

        function input_of(f) {
            return findChild(f, "input")
        }

        function init() {
            host.value = ""
        }

        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
        }

        function test_geometry_data() {
            return [
                { tag: "plain", props: {}, height: 38, box: 38, area: [12, 0, 276, 38] },
                { tag: "search and clear", props: { show_search_icon: true, show_clear_button: true }, height: 38, box: 38, area: [34, 0, 226, 38] },
                { tag: "clear only", props: { show_clear_button: true }, height: 38, box: 38, area: [12, 0, 248, 38] },
                { tag: "error", props: { error_text: "Wrong" }, height: 58, box: 38, area: [12, 0, 276, 38] },
                { tag: "multi-line", props: { multi_line: true }, height: 96, box: 96, area: [12, 8, 276, 80] },
                { tag: "multi-line error", props: { multi_line: true, error_text: "Wrong" }, height: 116, box: 96, area: [12, 8, 276, 80] },
                // A host that fixes the height and shows an error gets a shorter box.
                { tag: "fixed height error", props: { error_text: "Wrong" }, fixed: 39, height: 39, box: 19, area: [12, 0, 276, 19] },
            ]
        }

        function test_geometry(row) {
            const f = make(plain_field, row.props)
            if (row.fixed)
                f.height = row.fixed
            compare(f.height, row.height)
            compare(f.box_height, row.box)
            const box = findChild(f, "box")
            compare(box.height, row.box)
            const input = input_of(f)
            const p = input.mapToItem(box, 0, 0)
            compare([p.x, p.y, input.width, input.height], row.area)
            const placeholder = findChild(f, "placeholder")
            compare([placeholder.x, placeholder.y, placeholder.width, placeholder.height], row.area)
            if (row.props.error_text) {
                const line = findChild(f, "error_line")
                verify(line.visible)
                compare(line.y, row.box + 5)
                compare(line.height, 15)
            }
        }

        // A placeholder never reads as a value: slanted and fainter than the text a field holds,
        // yet still 4.5:1 on the field, in both themes.
        function test_a_placeholder_looks_unlike_a_value_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_a_placeholder_looks_unlike_a_value(row) {
            Theme.dark_mode = row.dark
            const f = make(plain_field, { placeholder: "VokariVoice01" })
            const placeholder = findChild(f, "placeholder")
            const box = findChild(f, "box")
            verify(placeholder.visible)
            verify(placeholder.font.italic)
            verify(!input_of(f).font.italic)
            const lum = (c) => {
                const lin = (v) => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
                return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
            }
            const ratio = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05)
            const on_field = ratio(placeholder.color, box.color)
            verify(on_field >= 4.5, "placeholder on the field " + on_field)
            verify(on_field < ratio(Theme.text_muted, box.color), "no fainter than a muted note")
            verify(ratio(input_of(f).color, box.color) / on_field >= 2, "a value stands far above the hint")
        }

        // A start value meant to be replaced is selected when the field takes the keyboard, so the
        // first key replaces it; a field without the flag keeps the caret and appends.
        function test_a_start_value_is_replaced_by_typing_data() {
            return [
                { tag: "selects", select: true, typed: "Mine", result: "Mine" },
                { tag: "appends", select: false, typed: "Mine", result: "VokariVoice01Mine" },
            ]
        }
        function test_a_start_value_is_replaced_by_typing(row) {
            host.value = "VokariVoice01"
            const f = make(bound_field, { select_all_on_focus: row.select })
            f.focus_input()
            for (const c of "Mine")
                keyClick(c)
            compare(host.value, row.result)
        }

        // Taking the keyboard itself selects the start value.
        function test_focus_selects_the_start_value() {
            host.value = "VokariVoice01"
            const f = make(bound_field, { select_all_on_focus: true })
            f.focus_input()
            compare(input_of(f).selectedText, "VokariVoice01")
            const g = make(bound_field, { select_all_on_focus: true, read_only: true })
            g.focus_input()
            compare(input_of(g).selectedText, "")
        }

        function test_border_states_data() {
            const rows = []
            for (const dark of [false, true]) {
                const d = dark ? "dark" : "light"
                // At rest 3:1 against the page, not the hairline grey.
                rows.push({ tag: "normal " + d, dark: dark, focus: false, error: "", border: dark ? [140, 140, 140] : [128, 128, 128], ring: false })
                rows.push({ tag: "focused " + d, dark: dark, focus: true, error: "", border: dark ? [90, 140, 240] : [47, 111, 235], ring: true })
                rows.push({ tag: "error " + d, dark: dark, focus: false, error: "Bad", border: dark ? [240, 99, 99] : [220, 38, 38], ring: false })
                rows.push({ tag: "error focused " + d, dark: dark, focus: true, error: "Bad", border: dark ? [240, 99, 99] : [220, 38, 38], ring: true })
            }
            return rows
        }

        function test_border_states(row) {
            Theme.dark_mode = row.dark
            const f = make(plain_field, { error_text: row.error })
            if (row.focus)
                f.focus_input()
            compare(f.has_focus, row.focus)
            compare(findChild(f, "focus_ring").visible, row.ring)
            const image = grabImage(stage)
            // The top border, away from the rounded corners.
            const border = Px.at(image, 20 + 150, 20)
            verify(Px.near(border, row.border.concat([255]), 3), Px.describe(border, row.border.concat([255])))
            const fill = Px.at(image, 20 + 150, 20 + 19)
            const want_fill = row.dark ? [42, 42, 42, 255] : [255, 255, 255, 255]
            verify(Px.near(fill, want_fill, 1), Px.describe(fill, want_fill))
            if (row.ring) {
                // The ring shows 3 px around the box, in the translucent accent.
                const ring = Px.at(image, 20 + 150, 20 - 2)
                verify(!Px.near(ring, Theme.window_background, 2), "ring: " + Px.describe(ring, Theme.window_background))
            }
        }

        function test_typing_keeps_the_host_binding() {
            const f = make(bound_field)
            f.focus_input()
            keyClick("h")
            keyClick("i")
            compare(host.value, "hi")
            compare(f.text, "hi")
            compare(edited.count, 2)
            compare(edited.signalArguments[1][0], "hi")
            // The application changes its state later: the field follows, and reports no edit.
            host.value = "reset"
            compare(f.text, "reset")
            compare(input_of(f).text, "reset")
            compare(edited.count, 2)
        }

        function test_typing_in_a_field_the_host_does_not_update() {
            const f = make(plain_field)
            f.focus_input()
            keyClick("x")
            compare(f.text, "x")
            compare(edited.count, 1)
            f.text = "set"
            compare(input_of(f).text, "set")
            compare(edited.count, 1)
        }

        // Assistive technology sets the input's value directly: that counts as an edit.
        function test_value_set_by_assistive_technology() {
            const f = make(bound_field)
            input_of(f).text = "spoken"
            compare(f.text, "spoken")
            compare(host.value, "spoken")
            compare(edited.count, 1)
            compare(edited.signalArguments[0][0], "spoken")
        }

        function test_clear_button() {
            host.value = ""
            const f = make(bound_field, { show_clear_button: true })
            const clear = findChild(f, "clear_button")
            verify(!clear.visible)
            const input = input_of(f)
            const before = input.mapToItem(f, 0, 0)
            f.focus_input()
            keyClick("a")
            // The first character brings the button without moving the text.
            verify(clear.visible)
            compare(input.mapToItem(f, 0, 0), before)
            compare([clear.x, clear.y, clear.width, clear.height], [266, 4, 30, 30])

            edited.clear()
            mouseClick(clear, 15, 15)
            compare(edited.count, 1)
            compare(edited.signalArguments[0][0], "")
            compare(host.value, "")
            verify(!clear.visible)
            verify(input.activeFocus)
        }

        function test_clear_button_by_space() {
            host.value = "query"
            const f = make(bound_field, { show_clear_button: true })
            f.focus_input()
            keyClick(Qt.Key_Tab)
            const clear = findChild(f, "clear_button")
            verify(clear.activeFocus)
            keyClick(Qt.Key_Space)
            compare(f.text, "")
            compare(edited.count, 1)
            verify(input_of(f).activeFocus)
        }

        function test_clear_button_accessibility() {
            host.value = "query"
            const f = make(bound_field, { show_clear_button: true })
            const clear = findChild(f, "clear_button")
            compare(clear.Accessible.role, Accessible.Button)
            compare(clear.Accessible.name, "清除搜索")
            UiText.english = true
            // The same button, relabelled.
            compare(findChild(f, "clear_button"), clear)
            compare(clear.Accessible.name, "Clear search")
            clear.Accessible.pressAction()
            compare(f.text, "")
            compare(edited.count, 1)
        }

        function test_return_data() {
            return [
                { tag: "single-line", multi: false, accepted: 1 },
                { tag: "multi-line", multi: true, accepted: 0 },
            ]
        }

        function test_return(row) {
            const f = make(plain_field, { multi_line: row.multi, text: "abc" })
            f.focus_input()
            keyClick(Qt.Key_Return)
            compare(accepted.count, row.accepted)
            if (row.accepted)
                compare(accepted.signalArguments[0][0], "abc")
        }

        function test_tab_data() {
            return [
                { tag: "intercepted", intercept: true, key: Qt.Key_Tab, mods: Qt.NoModifier, fired: [false], moves: false },
                { tag: "intercepted shift", intercept: true, key: Qt.Key_Tab, mods: Qt.ShiftModifier, fired: [true], moves: false },
                { tag: "intercepted backtab", intercept: true, key: Qt.Key_Backtab, mods: Qt.ShiftModifier, fired: [true], moves: false },
                { tag: "passed on", intercept: false, key: Qt.Key_Tab, mods: Qt.NoModifier, fired: [], moves: true },
            ]
        }

        function test_tab(row) {
            const f = make(plain_field, { intercept_tab: row.intercept })
            const after = createTemporaryObject(next_stop, stage)
            f.focus_input()
            keyClick(row.key, row.mods)
            compare(tabs.count, row.fired.length)
            if (row.fired.length)
                compare(tabs.signalArguments[0][0], row.fired[0])
            compare(f.has_focus, !row.moves)
            compare(after.activeFocus, row.moves)
        }

        function test_error_line_is_centred() {
            const f = make(plain_field, { width: 200, error_text: "A long error message that is much wider than its field" })
            const line = findChild(f, "error_line")
            fuzzyCompare(line.width, line.implicitWidth, 0.01)
            verify(line.width > 200)
            fuzzyCompare(line.x, (200 - line.width) / 2, 0.01)
            verify(line.x < 0)
            compare(line.color, Qt.color("#DC2626"))
            Theme.dark_mode = true
            compare(line.color, Qt.color("#F06363"))
            compare(line.Accessible.name, f.error_text)
        }

        // A host that lets its message wrap keeps it within the field's width, in the room it
        // measured for it; the box keeps its own height above it.
        function test_a_wrapping_error_line_stays_within_the_field() {
            const f = make(plain_field, { width: 200, wrap_error: true, error_room: 36,
                                          error_text: "A long error message that is much wider than its field" })
            const line = findChild(f, "error_line")
            compare(line.width, 200)
            compare(line.x, 0)
            verify(line.lineCount > 1)
            verify(line.contentWidth <= 200)
            compare(f.height, 38 + 36)
            compare(f.box_height, 38)
            compare(line.height, 31)
        }

        function test_input_accessibility() {
            const f = make(plain_field, { accessible_label: "搜索历史记录", read_only: true, text: "abc" })
            const input = input_of(f)
            compare(input.Accessible.role, Accessible.EditableText)
            compare(input.Accessible.name, "搜索历史记录")
            compare(input.Accessible.readOnly, true)
            f.focus_input()
            keyClick("z")
            compare(f.text, "abc")
            compare(edited.count, 0)
        }

        function test_password_is_masked() {
            const f = make(plain_field, { password: true, accessible_label: "Key" })
            const input = input_of(f)
            compare(input.echoMode, TextInput.Password)
            f.focus_input()
            keyClick("s")
            keyClick("k")
            compare(f.text, "sk")
            verify(input.displayText !== "sk")
            verify(input.Accessible.name !== "sk")
        }

        function test_placeholder_shows_only_while_empty() {
            const f = make(plain_field, { placeholder: "粘贴 API Key" })
            const placeholder = findChild(f, "placeholder")
            verify(placeholder.visible)
            compare(placeholder.text, "粘贴 API Key")
            f.text = "k"
            verify(!placeholder.visible)
        }

        function test_search_icon_data() {
            return [
                { tag: "single-line", multi: false, y: 11 },
                { tag: "multi-line", multi: true, y: 40 },
            ]
        }

        function test_search_icon(row) {
            const f = make(plain_field, { show_search_icon: true, multi_line: row.multi })
            const icon = findChild(f, "search_icon")
            verify(icon.visible)
            compare([icon.x, icon.y, icon.width, icon.height], [12, row.y, 16, 16])
            compare(icon.icon, "search")
            compare(icon.color, Qt.color("#6B6B6B"))
            Theme.dark_mode = true
            compare(icon.color, Qt.color("#A1A1A1"))
        }
    }
}
