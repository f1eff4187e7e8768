import QtQuick
import QtTest
import Vokari.Ui

// The history page on the real window: its frame, the day-grouped rows, the search field's
// callbacks, the no-match panel, the record view's buttons and the Windows scroll bar.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        LiveWindow {}
    }
    Component {
        id: session_item
        ArchiveSessionItem {}
    }
    Component {
        id: record_view
        ArchiveRecordView {}
    }

    TestCase {
        name: "ArchivePage"
        when: windowShown

        property var win: null
        property var searched: []
        property var exported: []

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            // The keys go to the page's window, also after a case hovered the test's own.
            win.requestActivate()
            tryVerify(() => win.active)
            searched = []
            exported = []
            win.history_controller.search_requested.connect((text) => searched.push(text))
            win.history_controller.export_requested.connect((id) => exported.push(id))
            win.write_for_test("session_mode", 1)
        }
        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
            PlatformInfo.windows_platform = false
        }
        function rows(n, per_day) {
            const out = []
            for (let i = 0; i < n; ++i)
                out.push({ day_label: "Day " + Math.floor(i / per_day), id: "s" + i, detail: "10:00 · 5 min · X",
                           title: "t" + i, first_of_day: i % per_day === 0 })
            return out
        }
        function page() {
            return findChild(win.contentItem, "ArchivePage")
        }
        function items() {
            const list = findChild(page(), "session_list")
            const out = []
            for (let i = 0; i < list.contentItem.children.length; ++i) {
                const c = list.contentItem.children[i]
                if (c.objectName === "ArchiveSessionItem" && c.visible)
                    out.push(c)
            }
            return out
        }

        function test_frame_and_day_groups() {
            history_seam.show_sessions(win.history_controller, rows(4, 2))
            const p = page()
            verify(p)
            compare(findChild(p, "left_pane").width, 300)
            compare(findChild(p, "column_divider").x, 299)
            compare(findChild(p, "right_pane").width, p.width - 300)
            compare(findChild(p, "archive_search_field").y, 12)
            compare(findChild(p, "list_box").height, p.height - 63)
            const shown = items().sort((a, b) => a.y - b.y)
            compare(shown.length, 4)
            compare(shown.map(i => i.height), [95, 61, 95, 61])
            compare(shown[0].width, 283)
            verify(findChild(p, "ArchiveSelectHint"))
            compare(findChild(p, "ArchiveNoMatchPanel"), null)
        }

        function test_each_edit_searches_once_with_the_whole_text() {
            history_seam.show_sessions(win.history_controller, rows(2, 2))
            const field = findChild(page(), "archive_search_field")
            field.focus_input()
            tryVerify(() => field.has_focus)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            compare(searched, ["a", "ab", "a", ""])
            compare(win.history_controller.search_text, "")
        }

        function test_no_match_panel_quotes_and_clears_the_search() {
            // The application answers the cleared search with the whole history.
            win.history_controller.search_requested.connect((text) => { if (text === "") Qt.callLater(() => history_seam.show_sessions(win.history_controller, rows(2, 2))) })
            history_seam.show_recent_sessions(win.history_controller, rows(2, 2))
            history_seam.show_sessions(win.history_controller, [])
            win.history_controller.search("xyz")
            searched = []
            const panel = findChild(page(), "ArchiveNoMatchPanel")
            verify(panel)
            compare(findChild(panel, "no_match_message").text, "没有与\u201Cxyz\u201D匹配的记录")
            UiText.english = true
            compare(findChild(panel, "no_match_message").text, "No records match \u201Cxyz\u201D")
            compare(findChild(page(), "list_box").height, page().height - 63 - panel.height)
            compare(panel.height, findChild(panel, "no_match_message").height + 58)
            findChild(panel, "clear_search_button").activate()
            compare(win.history_controller.search_text, "")
            compare(searched, [""])
            verify(findChild(page(), "archive_search_field").has_focus)
            tryVerify(() => findChild(page(), "ArchiveNoMatchPanel") === null)
        }

        function test_loading_line_while_the_history_is_read_data() {
            return [
                { tag: "Chinese, light", english: false, dark: false, text: "正在载入会话记录…" },
                { tag: "English, dark", english: true, dark: true, text: "Loading sessions…" },
            ]
        }

        function test_loading_line_while_the_history_is_read(data) {
            UiText.english = data.english
            Theme.dark_mode = data.dark
            history_seam.show_sessions(win.history_controller, [])
            history_seam.set_loading(win.history_controller, true)
            const p = page()
            verify(p)
            const line = findChild(p, "loading_message")
            verify(line)
            verify(line.visible)
            compare(line.text, data.text)
            compare(findChild(p, "ArchiveNoMatchPanel"), null)
            compare(findChild(p, "list_box").height, p.height - 63 - findChild(p, "loading_slot").height)
            const style = { x: line.x, y: line.y, font_size: line.font_size, font_weight: line.font_weight,
                            color: String(line.color) }
            compare(style.color, String(Theme.text_muted))
            // Rows that come while the rest is still read take the line's place.
            history_seam.show_sessions(win.history_controller, rows(2, 2))
            tryVerify(() => findChild(p, "loading_message") === null)
            compare(items().length, 2)
            compare(findChild(p, "loading_slot").height, 0)
            // Read to the end with nothing saved: the empty history as before.
            history_seam.show_sessions(win.history_controller, [])
            history_seam.set_loading(win.history_controller, false)
            tryVerify(() => findChild(win.contentItem, "HistoryEmptyState") !== null)
            compare(findChild(win.contentItem, "loading_message"), null)
            // The line stands where the no-match message stands, in its letters and colour.
            history_seam.show_recent_sessions(win.history_controller, rows(2, 2))
            history_seam.show_sessions(win.history_controller, [])
            win.history_controller.search("xyz")
            tryVerify(() => page() !== null && findChild(page(), "ArchiveNoMatchPanel") !== null)
            const message = findChild(findChild(page(), "ArchiveNoMatchPanel"), "no_match_message")
            verify(message)
            compare(findChild(page(), "loading_message"), null)
            compare({ x: message.x, y: message.y, font_size: message.font_size, font_weight: message.font_weight,
                      color: String(message.color) }, style)
        }

        function test_record_view_buttons_and_delete_only_opens_the_dialog() {
            history_seam.show_sessions(win.history_controller, rows(1, 1))
            history_seam.show_session(win.history_controller, "s0", "Title", "Today 10:00")
            const view = findChild(page(), "ArchiveRecordView")
            verify(view)
            const exp = findChild(view, "export_button")
            const del = findChild(view, "delete_button")
            compare(del.x + del.width, view.width - 32)
            compare(exp.x + exp.width, del.x - 12)
            compare(findChild(view, "record_title").width, view.width - 88 - exp.width - del.width)
            exp.activate()
            exp.activate()
            compare(exported, ["s0", "s0"])
            del.activate()
            compare(win.dialogs.delete_record_dialog_open, true)
            compare(win.history_controller.open_session_id, "s0")
            history_seam.show_session(win.history_controller, "")
            tryVerify(() => findChild(page(), "ArchiveRecordView") === null)
            verify(findChild(page(), "ArchiveSelectHint"))
        }

        function test_record_title_keeps_its_words_when_the_band_is_narrow_data() {
            return [
                { tag: "short title beside the buttons", title: "Title", width: 428, below: false },
                { tag: "long title on a wide band", title: "Good morning everyone, shall we start", width: 900, below: false },
                { tag: "long title on a narrow band", title: "Good morning everyone, shall we start", width: 428, below: true },
            ]
        }

        function test_record_title_keeps_its_words_when_the_band_is_narrow(data) {
            history_seam.show_sessions(win.history_controller, rows(1, 1))
            history_seam.show_session(win.history_controller, "s0", data.title, "Today 10:00")
            const view = findChild(page(), "ArchiveRecordView")
            verify(view)
            const saved = view.width
            view.width = data.width
            const title = findChild(view, "record_title")
            const time_line = findChild(view, "record_time_line")
            const exp = findChild(view, "export_button")
            const del = findChild(view, "delete_button")
            if (data.below) {
                compare(title.width, data.width - 64)
                compare(exp.x, 32)
                compare(exp.y, time_line.y + time_line.height + 12)
                compare(del.x, exp.x + exp.width + 12)
                compare(del.y, exp.y)
                verify(findChild(view, "record_header").height >= exp.y + exp.height + 12)
            } else {
                compare(title.width, data.width - 88 - exp.width - del.width)
                compare(del.x + del.width, data.width - 32)
                compare(exp.y, 20)
            }
            // Anything narrower than the whole title stays elided, at least the width beside the buttons.
            verify(title.width >= Math.min(title.preferred_width, data.width - 88 - exp.width - del.width))
            view.width = saved
            history_seam.show_session(win.history_controller, "")
        }

        // The list's fixed column cuts a long title or summary; hovering the row shows what it cut,
        // and a row shown whole offers nothing. (Hovered on the test's own window, the page's
        // items made with the page's window.)
        function test_a_cut_row_shows_whole_on_hover_data() {
            const long_title = "Good morning everyone, shall we start with the quarterly numbers"
            const long_summary = "09:30 · 12 min · Doubao Simultaneous Interpretation 2.0 · Personal API"
            return [
                { tag: "whole", title: "t0", summary: "10:00 · 5 min · X", full: "" },
                { tag: "title cut", title: long_title, summary: "10:00 · 5 min · X", full: long_title },
                { tag: "summary cut", title: "t0", summary: long_summary, full: long_summary },
                { tag: "both cut", title: long_title, summary: long_summary, full: long_title + "\n" + long_summary },
            ]
        }
        function test_a_cut_row_shows_whole_on_hover(data) {
            const item = createTemporaryObject(session_item, scene, {
                window: win, width: 283,
                row: { day_label: "Today", id: "s0", detail: data.summary, title: data.title, first_of_day: false } })
            verify(item)
            const tip = findChild(item, "full_text_tip")
            verify(tip)
            mouseMove(item, 20, 20)
            compare(tip.cut, data.full !== "")
            if (data.full === "") {
                verify(!tip.visible)
                return
            }
            tryVerify(() => tip.visible)
            compare(tip.text, data.full)
            mouseMove(scene, scene.width - 1, scene.height - 1)
            tryVerify(() => !tip.visible)
        }

        // The record's title line is as wide as the band allows; what it still cuts shows on hover.
        function test_a_cut_record_title_shows_whole_on_hover_data() {
            return [
                { tag: "fits", title: "Title", cut: false },
                { tag: "cut", title: "Good morning everyone, shall we start with the quarterly numbers of the year", cut: true },
            ]
        }
        function test_a_cut_record_title_shows_whole_on_hover(data) {
            history_seam.show_session(win.history_controller, "s0", data.title, "Today 10:00")
            const view = createTemporaryObject(record_view, scene, { window: win, width: 428, height: 100 })
            verify(view)
            const title = findChild(view, "record_title")
            const tip = findChild(title, "full_text_tip")
            verify(tip)
            mouseMove(title, 10, 10)
            compare(tip.cut, data.cut)
            if (data.cut) {
                tryVerify(() => tip.visible)
                compare(tip.text, data.title)
            } else {
                verify(!tip.visible)
            }
            mouseMove(scene, 1, scene.height - 1)
            tryVerify(() => !tip.visible)
            history_seam.show_session(win.history_controller, "")
        }

        function test_list_stays_where_it_was_when_a_record_goes() {
            history_seam.show_sessions(win.history_controller, rows(40, 3))
            const list = findChild(page(), "session_list")
            list.positionViewAtIndex(20, ListView.Beginning)
            const place = list.contentY
            verify(place > 0)
            const shown = () => items().find(i => i.session_id === "s20")
            const item = shown()
            verify(item)
            // The record at the end goes, as after its delete; the rows read are the same others.
            history_seam.show_sessions(win.history_controller, rows(40, 3).slice(0, 39))
            compare(list.count, 39)
            compare(list.contentY, place)
            compare(shown(), item)
            compare(item.title, "t20")
        }

        function test_rows_after_no_match_come_back_on_the_items_they_left() {
            history_seam.show_recent_sessions(win.history_controller, rows(2, 2))
            history_seam.show_sessions(win.history_controller, rows(40, 3))
            const list = findChild(page(), "session_list")
            // The row items the list lays out now, by row.
            const laid_out = () => {
                const out = []
                for (let i = 0; i < list.count; ++i) {
                    const item = list.itemAtIndex(i)
                    if (item)
                        out.push(item)
                }
                return out
            }
            waitForRendering(list)
            const before = laid_out()
            verify(before.length > 2)
            compare(before.map(i => i.session_id), before.map((i, k) => "s" + k))
            // Nothing matches: the rows go and the no-match line stands above the list.
            history_seam.show_sessions(win.history_controller, [])
            win.history_controller.search("xyz")
            verify(findChild(page(), "ArchiveNoMatchPanel"))
            waitForRendering(page())
            compare(list.count, 0)
            // A shorter text matches again: the list is filled on the items it had.
            win.history_controller.search("xy")
            history_seam.show_sessions(win.history_controller, rows(40, 3))
            waitForRendering(page())
            const after = laid_out()
            compare(after.length, before.length)
            verify(after.every(i => before.indexOf(i) >= 0), "no row item made anew")
            compare(after.map(i => i.session_id), after.map((i, k) => "s" + k))
            compare(findChild(page(), "ArchiveNoMatchPanel"), null)
            compare(list.height, findChild(page(), "list_box").height)
        }

        function test_windows_scroll_bar_only_when_the_list_overflows() {
            PlatformInfo.windows_platform = true
            history_seam.show_sessions(win.history_controller, rows(3, 3))
            compare(page().list_overflows, false)
            compare(findChild(page(), "ArchiveListScrollBar"), null)
            history_seam.show_sessions(win.history_controller, rows(40, 3))
            tryCompare(page(), "list_overflows", true)
            const bar = findChild(page(), "ArchiveListScrollBar")
            verify(bar)
            compare(bar.x, 8 + 268)
            compare(bar.width, 15)
            compare(items()[0].width, 268)
            PlatformInfo.windows_platform = false
            tryVerify(() => findChild(page(), "ArchiveListScrollBar") === null)
            compare(items()[0].width, 283)
        }
    }
}
