import QtQuick
import QtTest
import Vokari.Ui

// The voice drop-down: its placement (centred and dropped from an opener), and on the real
// window what a chosen row invokes, what keeps it open and what closes it.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        MainWindow {
            width: 1280
            height: 880
            // The window's first states, set through the tests' seam.
            Component.onCompleted: {
                write_for_test("startup_state_loaded", true)
                write_for_test("signed_in", true)
            }
        }
    }
    Component {
        id: overlay_component
        Item {
            property alias overlay: overlay
            width: 1000
            height: 700
            ListOverlay {
                id: overlay
                rows: null
                current: 0
                highlight: 0
                anchored: false
                anchor: Qt.rect(0, 0, 0, 0)
            }
        }
    }

    TestCase {
        name: "ListOverlay"
        when: windowShown

        property var win: null
        property var calls: []

        function open_window() {
            calls = []
            win = createTemporaryObject(window_component, scene)
            // The voice list's requests, heard where the program hears them.
            win.devices_controller.doubao_voice_requested.connect((row) => calls.push("select_voice " + row))
            win.devices_controller.qwen_voice_requested.connect((row) => calls.push("voice_changed " + row))
            win.devices_controller.saved_voice_requested.connect((service, id) => calls.push("save_voice_settings " + service + " " + id))
            win.venue_controller.venue_setting_requested.connect((field, value) => calls.push("save_venue_settings " + field + " " + value))
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
        }
        function overlay() { return findChild(win.contentItem, "ListOverlay") }
        // The list's rows: the voices of each service and of the venue, whichever its kind shows.
        function show_rows(rows) {
            for (const name of ["qwen_voice_options", "doubao_voice_options", "venue_voice_options"])
                win.write_for_test(name, rows)
        }
        // The names as the window's voice list model holds them, for a list of the overlay's own.
        function voice_rows(names) {
            if (!win)
                open_window()
            show_rows(names)
            return win.devices_controller.voice_rows
        }
        // The row showing `label`, searched through the item tree of the overlay's popup.
        function row(label) {
            const walk = (item) => {
                if (item.label === label && item.selected !== undefined)
                    return item
                for (let i = 0; i < item.children.length; ++i) {
                    const found = walk(item.children[i])
                    if (found)
                        return found
                }
                return null
            }
            return walk(overlay().dialog_popup.contentItem)
        }

        function test_placement_data() {
            const rows = (n) => Array.from({ length: n }, (_, i) => "voice " + i)
            return [
                { tag: "centred", rows: rows(3), anchored: false, anchor: Qt.rect(0, 0, 0, 0), panel: Qt.rect(280, 283, 440, 134) },
                { tag: "empty", rows: [], anchored: false, anchor: Qt.rect(0, 0, 0, 0), panel: Qt.rect(280, 343, 440, 14) },
                { tag: "eleven rows stop at 420", rows: rows(11), anchored: false, anchor: Qt.rect(0, 0, 0, 0), panel: Qt.rect(280, 140, 440, 420) },
                { tag: "below the opener", rows: rows(3), anchored: true, anchor: Qt.rect(100, 200, 120, 36), panel: Qt.rect(100, 240, 440, 134) },
                { tag: "narrower to the right of its opener", rows: rows(3), anchored: true, anchor: Qt.rect(700, 200, 120, 36), panel: Qt.rect(700, 240, 290, 134) },
                { tag: "kept off the right edge", rows: rows(3), anchored: true, anchor: Qt.rect(900, 200, 80, 36), panel: Qt.rect(750, 240, 240, 134) },
                { tag: "as wide as a wide opener", rows: rows(3), anchored: true, anchor: Qt.rect(500, 200, 480, 36), panel: Qt.rect(500, 240, 480, 134) },
                { tag: "above when short of room", rows: rows(3), anchored: true, anchor: Qt.rect(4, 600, 80, 36), panel: Qt.rect(10, 462, 440, 134) },
                { tag: "never above the top margin", rows: rows(20), anchored: true, anchor: Qt.rect(100, 400, 80, 36), panel: Qt.rect(100, 10, 440, 420) },
            ]
        }
        function test_placement(data) {
            const host = createTemporaryObject(overlay_component, scene)
            const o = host.overlay
            o.rows = voice_rows(data.rows)
            o.anchored = data.anchored
            o.anchor = data.anchor
            const panel = findChild(o, "panel")
            compare(Qt.rect(panel.x, panel.y, panel.width, panel.height), data.panel)
            compare(findChild(o, "list").height, Math.max(data.panel.height - 14, 50))
            compare(findChild(o, "anchor_guard").visible, data.anchored)
        }

        // The list on the window is centred as it opens and stays centred as its rows grow.
        function test_the_window_list_follows_its_rows() {
            open_window()
            show_rows(["a", "b", "c"])
            win.write_for_test("list_overlay_open", true)
            verify(overlay())
            const panel = findChild(overlay(), "panel")
            compare([panel.x, panel.y, panel.width, panel.height], [420, 373, 440, 134])
            show_rows(["a", "b", "c", "d", "e"])
            compare([panel.x, panel.y, panel.width, panel.height], [420, 333, 440, 214])
        }

        // The list keeps the keyboard's highlight in view by itself, at the top or the bottom edge
        // of its viewport (the window less 40, at most 420, less its 14 px of padding), and opens
        // on it.
        function test_the_list_keeps_its_highlight_in_view_data() {
            return [
                { tag: "a short window, row 6", height: 300, rows: 10, path: [6], offset: -34 },
                { tag: "a short window, row 9", height: 300, rows: 10, path: [8, 9], offset: -154 },
                { tag: "back at the top", height: 300, rows: 10, path: [9, 0], offset: 0 },
                { tag: "a tall window, row 9 in view", height: 2000, rows: 12, path: [9], offset: 0 },
                { tag: "a tall window, row 11", height: 2000, rows: 12, path: [9, 11], offset: -74 },
                { tag: "up from row 11 to row 1", height: 300, rows: 12, path: [11, 1], offset: -40 },
            ]
        }
        function test_the_list_keeps_its_highlight_in_view(data) {
            const host = createTemporaryObject(overlay_component, scene)
            host.height = data.height
            const o = host.overlay
            o.rows = voice_rows(Array.from({ length: data.rows }, (_, i) => "voice " + i))
            for (const row of data.path)
                o.highlight = row
            compare(findChild(o, "list").scroll_offset, data.offset)
        }
        function test_the_window_list_follows_the_keys() {
            open_window()
            win.write_for_test("list_overlay_kind", WindowEnums.InSettingsQwen)
            win.write_for_test("qwen_voice_options", Array.from({ length: 12 }, (_, i) => "voice " + i))
            win.write_for_test("list_overlay_open", true)
            verify(overlay())
            const list = findChild(overlay().dialog_popup.contentItem, "list")
            win.write_for_test("list_overlay_highlight", 0)
            compare(list.scroll_offset, 0)
            // 406 px of a 880 px window: row 11 ends at 480.
            win.devices_controller.voice_list_key(Qt.Key_Up, false)
            compare(win.devices.list_overlay_highlight, 11)
            compare(list.scroll_offset, -74)
            win.devices_controller.voice_list_key(Qt.Key_Down, false)
            compare(list.scroll_offset, 0)
        }

        function test_a_narrow_window_narrows_the_panel() {
            const host = createTemporaryObject(overlay_component, scene)
            host.width = 400
            host.overlay.rows = voice_rows(["a"])
            compare(findChild(host.overlay, "panel").width, 360)
        }

        // What a commit of `row` invokes on each list, and whether the list stays open.
        function test_choose_row_data() {
            return [
                { tag: "doubao system voice", kind: WindowEnums.InSettingsDoubao, row: 1, calls: ["select_voice 1"], open: false },
                { tag: "doubao saved voice", kind: WindowEnums.InSettingsDoubao, row: 3, calls: ["save_voice_settings " + WindowEnums.Doubao + " S_paid"], open: false },
                { tag: "qwen system voice", kind: WindowEnums.InSettingsQwen, row: 6, calls: ["voice_changed 6"], open: false },
                { tag: "qwen saved voice", kind: WindowEnums.InSettingsQwen, row: 7, calls: ["save_voice_settings " + WindowEnums.Qwen + " vc-1"], open: false },
                { tag: "row without an id", kind: WindowEnums.InSettingsQwen, row: 8, calls: [], open: false },
                { tag: "past the rows", kind: WindowEnums.InSettingsQwen, row: 9, calls: [], open: true },
                { tag: "negative", kind: WindowEnums.InSettingsQwen, row: -1, calls: [], open: true },
                { tag: "during a session", kind: WindowEnums.InSettingsDoubao, row: 1, session: true, calls: [], open: true },
                { tag: "venue voice", kind: WindowEnums.VenueVoices, row: 2, calls: ["save_venue_settings 5 2"], open: false },
                { tag: "venue voice while live", kind: WindowEnums.VenueVoices, row: 2, venue_live: true, calls: [], open: true },
            ]
        }
        function test_choose_row(data) {
            open_window()
            win.write_for_test("doubao_voice_ids", ["", "", "", "S_paid"])
            win.write_for_test("qwen_voice_ids", ["", "", "", "", "", "", "", "vc-1"])
            win.write_for_test("list_overlay_kind", data.kind)
            win.write_for_test("session_active", !!data.session)
            win.write_for_test("venue_live", !!data.venue_live)
            show_rows(["0", "1", "2", "3", "4", "5", "6", "7", "8"])
            win.write_for_test("list_overlay_open", true)
            verify(overlay())
            win.devices_controller.choose_list_row(data.row)
            compare(calls, data.calls)
            compare(win.devices.list_overlay_open, data.open)
        }

        function test_the_window_keys_move_the_highlight_and_commit() {
            open_window()
            win.write_for_test("list_overlay_kind", WindowEnums.InSettingsQwen)
            show_rows(["Tina", "Cindy", "Ethan"])
            win.write_for_test("list_overlay_highlight", 0)
            win.write_for_test("list_overlay_open", true)
            findChild(win.contentItem, "list_overlay_keys").forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(win.devices.list_overlay_highlight, 2)
            verify(row("Ethan").highlighted)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(calls, ["voice_changed 1"])
            compare(win.devices.list_overlay_open, false)
        }

        // The list blocks the pointer but not the window's shortcuts: Control+Return acts on the
        // session and Escape closes the list, by the window's rules.
        function test_the_window_shortcuts_act_while_it_is_up() {
            open_window()
            win.write_for_test("list_overlay_kind", WindowEnums.VenueVoices)
            show_rows(["Tina", "Cindy"])
            win.write_for_test("list_overlay_open", true)
            verify(overlay())
            verify(overlay().dialog_popup.opened)
            compare(win.session.session_error_text, "")
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(win.session.session_error_text, "请检查音频设备")
            verify(overlay())
            keyClick(Qt.Key_Escape)
            compare(win.devices.list_overlay_open, false)
            verify(!overlay())
        }

        function test_rows_clicks_and_dismissal() {
            open_window()
            win.write_for_test("list_overlay_kind", WindowEnums.InSettingsQwen)
            show_rows(["Tina", "Cindy", "Ethan"])
            win.write_for_test("qwen_voice_index", 1)
            win.write_for_test("list_overlay_open", true)
            verify(row("Cindy").selected)
            verify(!row("Tina").selected)
            mouseClick(row("Ethan"))
            compare(calls, ["voice_changed 2"])
            verify(!overlay())
            // A click beside the panel closes it without a choice.
            win.write_for_test("list_overlay_open", true)
            mouseClick(win.contentItem, 10, 10)
            compare(win.devices.list_overlay_open, false)
            compare(calls, ["voice_changed 2"])
        }
    }
}
