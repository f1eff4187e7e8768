import QtQuick
import QtQuick.Controls as Toolkit
import QtTest
import Vokari.Ui
import "../ui-support/Layout.js" as Layout

// The workspace page on the real window: the sidebar, the content switching and the history view.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        LiveWindow {}
    }
    Component {
        id: empty_state_component
        HistoryEmptyState {}
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        id: test
        name: "Workspace"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
        }
        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
        }

        function page() {
            return findChild(win.contentItem, "WorkspacePage")
        }

        function test_page_fills_the_window_with_a_252_px_sidebar() {
            const p = page()
            verify(p)
            compare(p.width, win.width)
            const side = findChild(p, "sidebar")
            compare(side.width, 252)
            compare(findChild(p, "content_area").x, 252)
        }
    
        function test_content_by_mode_data() {
            return [
                { tag: "meeting", mode: 0, live: true, history: false },
                { tag: "history", mode: 1, live: false, history: true },
                { tag: "venue", mode: 2, live: true, history: false },
                { tag: "other", mode: 3, live: false, history: false },
            ]
        }
        function test_content_by_mode(data) {
            win.write_for_test("session_mode", data.mode)
            wait(0)
            compare(findChild(win.contentItem, "LiveSessionHeader") !== null, data.live)
            compare(findChild(win.contentItem, "HistoryHeaderRow") !== null, data.history)
            compare(findChild(win.contentItem, "HistoryDividerLine") !== null, data.history)
            const entries = ["mode_meeting", "mode_history", "mode_venue"]
            for (let i = 0; i < 3; ++i)
                compare(findChild(win.contentItem, entries[i]).active, data.mode === i)
        }

        function test_history_body_data() {
            return [
                { tag: "empty", rows: 0, search: "", empty_state: true },
                { tag: "rows", rows: 5, search: "", empty_state: false },
                { tag: "search without result", rows: 0, search: "zzz", empty_state: false },
            ]
        }
        function test_history_body(data) {
            win.write_for_test("session_mode", 1)
            const rows = []
            for (let i = 0; i < data.rows; ++i)
                rows.push({ day_label: "今天", id: "s" + i, detail: "", title: "t" + i, first_of_day: i === 0 })
            history_seam.show_sessions(win.history_controller, rows)
            win.history_controller.search(data.search)
            wait(0)
            compare(findChild(win.contentItem, "HistoryEmptyState") !== null, data.empty_state)
            compare(findChild(win.contentItem, "ArchivePage") !== null, !data.empty_state)
        }

        function test_empty_state_geometry_data() {
            return [{ tag: "wide", w: 1000, c: 360, x: 320 }, { tag: "narrow", w: 300, c: 236, x: 32 }, { tag: "424", w: 424, c: 360, x: 32 }]
        }
        function test_empty_state_geometry(data) {
            const state = createTemporaryObject(empty_state_component, scene, { width: data.w, height: 600, session_controller: win.session_controller })
            const column = findChild(state, "content_column")
            compare(column.width, data.c)
            compare(column.x, data.x)
            compare(column.y, 96)
            const button = findChild(state, "start_button")
            const label = findChild(state, "StartButtonLabel")
            fuzzyCompare(button.width, label.implicitWidth + 60, 0.5)
        }

        function test_status_line_data() {
            return [
                { tag: "windows missing", windows: true, missing: true, zh: "Windows 音频路由未配置", en: "Windows audio routes not configured" },
                { tag: "windows ready", windows: true, missing: false, zh: "Windows 音频路由已就绪", en: "Windows audio routes ready" },
                { tag: "missing", windows: false, missing: true, zh: "虚拟声卡未安装", en: "Virtual devices missing" },
                { tag: "ready", windows: false, missing: false, zh: "虚拟声卡已就绪", en: "Virtual devices ready" },
                { tag: "ready on linux", windows: true, linux: true, missing: false, zh: "音频路由已就绪",
                  en: "Audio routes ready" },
                // No sound server answered: a cable last seen missing is not known to be missing now.
                { tag: "unchecked on linux", windows: true, linux: true, missing: true, unchecked: true,
                  zh: "音频路由待就绪", en: "Audio routes not ready" },
                { tag: "missing on linux", windows: true, linux: true, missing: true, zh: "音频路由未配置",
                  en: "Audio routes not configured" },
                { tag: "windows unchecked", windows: true, missing: false, unchecked: true, zh: "Windows 音频路由待就绪",
                  en: "Windows audio routes not ready" },
            ]
        }
        function test_status_line(data) {
            win.write_for_test("windows_platform", data.windows)
            win.write_for_test("virtual_cable_missing", data.missing)
            win.write_for_test("cables_unchecked", data.unchecked === true)
            win.write_for_test("linux_platform", data.linux === true)
            const text = findChild(win.contentItem, "status_text")
            compare(text.text, data.zh)
            win.write_for_test("english_ui", true)
            compare(text.text, data.en)
            compare(String(findChild(win.contentItem, "status_dot").color),
                    data.missing || data.unchecked ? "#eab308" : "#17a34a")
            mouseClick(text)
            compare(win.settings.settings_page, 1)
            verify(win.settings.settings_visible)
        }

        function test_recent_sessions_open_in_the_history() {
            const opens = createTemporaryObject(spy_component, scene, { target: win.history_controller, signalName: "open_requested" })
            compare(findChild(win.contentItem, "RecentSessionsHeading"), null)
            history_seam.show_recent_sessions(win.history_controller, [{ day_label: "", id: "a", detail: "", title: "Same", first_of_day: true },
                                       { day_label: "", id: "b", detail: "", title: "Same", first_of_day: false }])
            verify(findChild(win.contentItem, "RecentSessionsHeading"))
            const items = []
            const side = findChild(win.contentItem, "sidebar")
            const cells = findChild(side, "mode_meeting").parent.children
            for (let i = 0; i < cells.length; ++i)
                if (cells[i].objectName === "RecentSessionItem")
                    items.push(cells[i])
            compare(items.length, 2)
            compare(items[1].height, 34)
            mouseClick(items[1])
            compare(win.session.session_mode, 1)
            compare(opens.count, 1)
            compare(opens.signalArguments[0][0], "b")
            // The history view shows the session by its id, whatever the search text says.
            history_seam.show_session(win.history_controller, "b")
            win.history_controller.search("a")
            verify(!items[0].active)
            verify(items[1].active)
            win.write_for_test("session_mode", 0)
            verify(!items[1].active)
        }

        function test_column_rows_by_session_data() {
            return [
                { tag: "idle", set: {}, notice: false, tip: false },
                { tag: "running", set: { session_active: true }, notice: false, tip: true },
                { tag: "running with routes", set: { session_active: true, route_text: "我听：已恢复" }, notice: true, tip: true },
                { tag: "venue", set: { session_mode: 2, session_active: true, route_text: "x" }, notice: false, tip: false },
            ]
        }
        function test_column_rows_by_session(data) {
            for (const key in data.set)
                win.write_for_test(key, data.set[key])
            wait(0)
            const column = findChild(win.contentItem, "LiveSessionHeader")
            const notice = findChild(column, "RouteNotice")
            const tip = findChild(column, "HeadphonesTip")
            compare(notice !== null, data.notice)
            compare(tip !== null, data.tip)
            const body = findChild(column, "LiveSessionBody")
            const header = findChild(column, "LiveHeader")
            compare(header.height, 52)
            // The control bar takes the height it asks for (100 while running, else 100.5).
            const bar = findChild(column, "bar").parent
            compare(body.height, column.height - 52 - bar.height - (data.notice ? notice.height : 0) - (data.tip ? 26 : 0))
            if (data.tip)
                compare(tip.mapToItem(column, 0, 0).y, 52 + (data.notice ? notice.height : 0))
            compare(body.mapToItem(column, 0, 0).y, column.height - bar.height - body.height)
        }

        // The tip is muted text on its strip, legible as small text in both themes: in the accent's
        // blue it read as a link that did nothing.
        function test_headphones_tip_colours_data() {
            return [
                { tag: "light Chinese", dark: false, english: false, text: "建议使用耳机",
                  colour: "#6b6b6b", strip: "#fafafa" },
                { tag: "dark English", dark: true, english: true, text: "Use headphones",
                  colour: "#a1a1a1", strip: "#1f1f1f" },
            ]
        }
        function test_headphones_tip_colours(data) {
            win.write_for_test("session_active", true)
            Theme.dark_mode = data.dark
            UiText.english = data.english
            const tip = findChild(findChild(win.contentItem, "LiveSessionHeader"), "HeadphonesTip")
            const text = findChild(tip, "tip_text")
            compare(text.text, data.text)
            verify(text.implicitWidth <= text.width, "the advice shows whole")
            compare(String(tip.color), data.strip)
            compare(String(text.color), data.colour)
            verify(Layout.contrast(text.color, tip.color) >= 4.5, "contrast " + Layout.contrast(text.color, tip.color))
            compare(tip.height, 26)
        }

        function test_rows_that_go_give_their_room_back() {
            win.write_for_test("session_active", true)
            win.write_for_test("route_text", "我听：已恢复")
            const column = findChild(win.contentItem, "LiveSessionHeader")
            const body = findChild(column, "LiveSessionBody")
            win.write_for_test("route_text", "")
            const tip = findChild(column, "HeadphonesTip")
            tryVerify(() => tip.mapToItem(column, 0, 0).y === 52)
            win.write_for_test("session_active", false)
            tryVerify(() => body.mapToItem(column, 0, 0).y === 52)
            compare(body.height, column.height - 52 - findChild(column, "bar").parent.height)
        }

        function test_per_route_header_takes_a_second_line_then_scrolls() {
            win.write_for_test("slot_languages_active", true)
            win.write_for_test("slot_input_language_rows", ["中文", "English"])
            win.write_for_test("slot_output_language_rows", ["中文", "English"])
            const header = findChild(win.contentItem, "LiveHeader")
            verify(findChild(header, "LanguageSidesRow"))
            compare(header.chip_spacing, 6)
            compare(header.height, 52)
            // Longer names than the row can hold beside the chips: they take a second line, and the
            // account chip and the status stay on the first, inside the column.
            win.write_for_test("slot_input_language_rows", ["中文（简体）", "English (United States)"])
            win.write_for_test("slot_output_language_rows", ["English (United Kingdom)", "中文（繁體）"])
            tryCompare(header, "height", 92)
            verify(header.two_lines)
            compare(findChild(header, "chip_scroll_bar").policy, Toolkit.ScrollBar.AlwaysOff)
            const pill = findChild(header, "status_pill_slot")
            verify(pill.mapToItem(header, pill.width, 0).x <= header.width)
            // Longer than the whole column: the second line scrolls, and the bar makes room for its bar.
            win.write_for_test("slot_input_language_rows", ["中文（简体，中国大陆地区通用，适用于普通话使用者）", "English (United States of America, General American)"])
            win.write_for_test("slot_output_language_rows", ["English (United Kingdom of Great Britain and Northern Ireland)", "中文（繁體，台灣地區，適用於國語使用者）"])
            tryCompare(header, "height", 108)
            compare(findChild(header, "chip_scroll_bar").policy, Toolkit.ScrollBar.AlwaysOn)
            win.write_for_test("slot_input_language_rows", ["中文", "English"])
            win.write_for_test("slot_output_language_rows", ["中文", "English"])
            tryCompare(header, "height", 52)
            win.write_for_test("session_mode", 2)
            const venue_header = findChild(win.contentItem, "LiveHeader")
            verify(findChild(venue_header, "LanguageSwapChip"))
            compare(venue_header.chip_spacing, 10)
        }

        // Until the application sets them, the speaker's sides sit on the first language and the
        // listener's on the second, so the two ends of a route never start on one language.
        function test_side_chips_start_on_zero_one_one_zero() {
            win.write_for_test("slot_languages_active", true)
            win.write_for_test("slot_input_language_rows", ["中文", "English"])
            win.write_for_test("slot_output_language_rows", ["中文", "English"])
            const row = findChild(win.contentItem, "LanguageSidesRow")
            const devices = win.devices
            compare([devices.speak_input_language_row, devices.speak_output_language_row,
                     devices.listen_input_language_row, devices.listen_output_language_row], [0, 1, 1, 0])
            const chips = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.objectName === "LanguageSideChip")
                        chips.push(child)
                    walk(child)
                }
            }
            walk(row)
            chips.sort((a, b) => a.side - b.side)
            compare(chips.map(chip => chip.language_name), ["中文", "English", "English", "中文"])
        }

        function test_side_chips_open_by_side_under_their_chips() {
            win.write_for_test("slot_languages_active", true)
            win.write_for_test("slot_input_language_rows", ["中文", "English"])
            win.write_for_test("slot_output_language_rows", ["中文", "English"])
            wait(0)
            const row = findChild(win.contentItem, "LanguageSidesRow")
            for (let side = 0; side < 4; ++side)
                verify(row.chip(side).width > 0)
            row.open_side_picker(2)
            verify(win.devices.language_picker_open)
            verify(win.devices.language_picker_slot_mode)
            compare(win.devices.language_picker_slot, 2)
            compare(row.open_side, 2)
            // The picker opens under the side's chip: the row hands itself in as it opens it.
            compare(findChild(win.contentItem, "LanguagePickerOverlay").opener, row)
            row.open_side_picker(2)
            verify(!win.devices.language_picker_open)
            compare(row.open_side, -1)
            row.open_side_picker(4)
            verify(!win.devices.language_picker_open)
        }
    }
}
