import QtQuick
import QtTest
import Vokari.Ui

// The caption stream on the real window: following the newest caption, keeping a reader's place,
// the entries' geometry, and the connection-lost notice.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        LiveWindow {}
    }

    Component {
        id: block_component
        CaptionBlock { width: 600; original: "words"; translation: "译文" }
    }

    TestCase {
        name: "CaptionStream"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.write_for_test("access_mode", WindowEnums.Managed)
            win.write_for_test("session_active", true)
            win.write_for_test("session_started", true)
            win.write_for_test("session_phase", WindowEnums.Live)
            // The feed outlives each test's window: the session before ends.
            CaptionFeed.show_for_test([], 0)
        }

        // The rows as captions bring them to the window's feed, numbered from `from`; the caption
        // rows then hold the first one, which says that there are captions.
        function show(list, from) {
            const first = from || 0
            CaptionFeed.show_for_test(list.map((r, i) => ({ row: first + i, original: r.original, translation: r.translation, mine: r.mine,
                                                            language: r.language || "", source_language: r.source_language || "" })),
                                      first + list.length)
            win.write_for_test("caption_rows", list.slice(0, 1))
        }

        function rows(n, from) {
            const out = []
            for (let i = from || 0; i < n; ++i)
                out.push({ original: "caption " + i + " " + "words ".repeat(i % 7), translation: i % 4 === 3 ? "" : "译文 " + i, mine: i % 2 === 0 })
            return out
        }

        function stream() {
            return findChild(win.contentItem, "CaptionStream")
        }

        function settle(list) {
            list.forceLayout()
            wait(0)
            list.forceLayout()
        }

        function bottom_of(list) {
            return list.originY + Math.max(list.contentHeight - list.height, 0)
        }

        function test_two_hundred_rows_at_the_bottom_follow_the_newest() {
            for (let n = 1; n <= 200; ++n) {
                show(rows(n))
                settle(stream().list)
            }
            const s = stream()
            const list = s.list
            verify(list.contentHeight > list.height)
            fuzzyCompare(list.contentY, bottom_of(list), 1)
            compare(s.rows.count, 200)
            compare(s.rows.resets(), 0)
            // Rows keep arriving at the cap of 200: still at the bottom, still no rebuild.
            for (let n = 201; n <= 230; ++n) {
                show(rows(n, n - 200), n - 200)
                settle(list)
            }
            verify(stream() === s)
            fuzzyCompare(list.contentY, bottom_of(list), 1)
            compare(s.rows.resets(), 0)
        }

        // The list's height decides which rows above the view are already laid out when old rows drop
        // off the front; 0 keeps the window as it opens.
        function test_two_hundred_rows_while_scrolled_up_keep_the_place_data() {
            return [
                { tag: "as opened", list_height: 0 },
                { tag: "taller", list_height: 741 },
                { tag: "shorter", list_height: 640 },
                { tag: "tallest", list_height: 800 }
            ]
        }

        function test_two_hundred_rows_while_scrolled_up_keep_the_place(data) {
            show(rows(40))
            const s = stream()
            const list = s.list
            settle(list)
            if (data.list_height > 0) {
                win.height += data.list_height - list.height
                settle(list)
                compare(list.height, data.list_height)
            }
            fuzzyCompare(list.contentY, bottom_of(list), 1)
            // The reader turns the wheel up.
            for (let i = 0; i < 3; ++i)
                mouseWheel(list, list.width / 2, list.height / 2, 0, 120)
            tryVerify(() => !list.moving)
            settle(list)
            verify(list.contentY < bottom_of(list) - 100)
            const reading = list.itemAt(list.width / 2, list.contentY + 5)
            const text = reading.row_original
            const offset = reading.y - list.contentY
            for (let n = 41; n <= 200; ++n) {
                show(rows(n))
                settle(list)
            }
            verify(stream() === s)
            const now = list.itemAt(list.width / 2, list.contentY + 5)
            compare(now.row_original, text)
            fuzzyCompare(now.y - list.contentY, offset, 1)
            // Old rows falling off the front do not move what the reader looks at.
            for (let n = 201; n <= 220; ++n) {
                show(rows(n, n - 200), n - 200)
                settle(list)
            }
            const after_drop = list.itemAt(list.width / 2, list.contentY + 5)
            compare(after_drop.row_original, text)
            fuzzyCompare(after_drop.y - list.contentY, offset, 1)
        }

        // A wheel notch moves the captions one 48 px step; the reader moved them, so a new caption
        // leaves the place alone.
        function test_a_wheel_notch_moves_one_step_and_keeps_the_place() {
            show(rows(40))
            const s = stream()
            const list = s.list
            settle(list)
            const bottom = list.contentY
            mouseWheel(list, list.width / 2, list.height / 2, 0, 120)
            fuzzyCompare(list.contentY, bottom - 48, 1)
            verify(!s.pinned)
            show(rows(41))
            settle(list)
            fuzzyCompare(list.contentY, bottom - 48, 1)
        }

        function test_one_pixel_above_the_bottom_still_follows() {
            show(rows(30))
            const list = stream().list
            settle(list)
            // A flick that ends 1 px above the bottom, and one 2 px above it.
            list.contentY = bottom_of(list) - 1
            list.movementEnded()
            show(rows(31))
            settle(list)
            fuzzyCompare(list.contentY, bottom_of(list), 1)
            list.contentY = bottom_of(list) - 2
            list.movementEnded()
            const kept = list.contentY
            show(rows(32))
            settle(list)
            // Within the half pixel the list may snap to.
            fuzzyCompare(list.contentY, kept, 0.5)
        }

        // A caption that arrives is laid out and followed at once, before the window draws its next
        // frame: no frame shows the list unscrolled with the newest row below the view.
        function test_a_new_caption_is_followed_before_the_next_frame_data() {
            const grown = rows(31)
            grown[30].translation = "译文 30 " + "更长的译文 ".repeat(30)
            return [
                { tag: "a new row", next: rows(31), newest: 30 },
                { tag: "the newest row grows by lines", next: grown, newest: 30, from: rows(31) },
                { tag: "several rows at once", next: rows(34), newest: 33 },
            ]
        }
        function test_a_new_caption_is_followed_before_the_next_frame(row) {
            show(row.from || rows(30))
            const list = stream().list
            settle(list)
            fuzzyCompare(list.contentY, bottom_of(list), 1)
            const before = list.contentHeight
            show(row.next)
            // No layout pass asked for and no turn of the event loop: what the next frame draws.
            verify(list.contentHeight > before, "the list has its new height")
            fuzzyCompare(list.contentY, bottom_of(list), 1)
            const newest = list.itemAtIndex(row.newest)
            verify(newest, "the newest row is made")
            verify(newest.y + newest.height <= list.contentY + list.height + 1, "the newest row is in the view")
        }

        function test_a_stopped_session_still_follows_and_others_do_not() {
            show(rows(30))
            win.write_for_test("session_phase", WindowEnums.Stopped)
            verify(stream().follow_newest)
            win.write_for_test("session_phase", WindowEnums.Idle)
            win.write_for_test("session_active", false)
            compare(stream(), null)
        }

        // The badge beside the second text names that text's language, in upper case as the
        // history writes it: the other side's original, the user's own translation.
        function test_badges_name_the_language_of_the_text_they_mark_data() {
            return [
                { tag: "I speak Chinese", pair: WindowEnums.ChineseToEnglish, own: "EN", peer: "EN" },
                { tag: "I speak English", pair: WindowEnums.EnglishToChinese, own: "ZH", peer: "ZH" },
            ]
        }
        function test_badges_name_the_language_of_the_text_they_mark(data) {
            win.write_for_test("language_pair_index", data.pair)
            show([{ original: "own words", translation: "own translation", mine: true },
                                                { original: "their words", translation: "their translation", mine: false }])
            const list = stream().list
            settle(list)
            compare(findChild(list.itemAtIndex(0), "badge_text").text, data.own)
            compare(findChild(list.itemAtIndex(1), "badge_text").text, data.peer)
        }

        // A caption that came with its languages is badged by them, whatever the pair or the
        // service: a meeting that hears French and says German, a venue output into Japanese.
        function test_badges_follow_each_captions_own_languages_data() {
            return [
                { tag: "they speak French, they hear German", pair: WindowEnums.ChineseToEnglish,
                  rows: [{ mine: true, source_language: "zh", language: "de" }, { mine: false, source_language: "fr", language: "zh" }],
                  badges: ["DE", "FR"] },
                { tag: "reversed pair, Spanish both ways", pair: WindowEnums.EnglishToChinese,
                  rows: [{ mine: true, source_language: "en", language: "es" }, { mine: false, source_language: "es", language: "en" }],
                  badges: ["ES", "ES"] },
                { tag: "two outputs into two languages", pair: WindowEnums.ChineseToEnglish,
                  rows: [{ mine: true, source_language: "zh", language: "ja" }, { mine: true, source_language: "zh", language: "pt-BR" }],
                  badges: ["JA", "PT-BR"] },
            ]
        }
        function test_badges_follow_each_captions_own_languages(data) {
            win.write_for_test("language_pair_index", data.pair)
            show(data.rows.map(r => Object.assign({ original: "words", translation: "translation" }, r)))
            const list = stream().list
            settle(list)
            for (let i = 0; i < data.badges.length; ++i)
                compare(findChild(list.itemAtIndex(i), "badge_text").text, data.badges[i], "row " + i)
        }

        // A row's header: the user's own reads "time  Me" against the block's right edge, the other
        // side's "Them  time" from its left, 8 px apart; without a time the speaker stands alone.
        function test_the_header_sets_the_time_beside_the_speaker_data() {
            return [
                { tag: "own row", mine: true, time: "10:02:03" },
                { tag: "their row", mine: false, time: "10:02:04" },
                { tag: "own row without a time", mine: true, time: "" },
                { tag: "their row without a time", mine: false, time: "" },
            ]
        }
        function test_the_header_sets_the_time_beside_the_speaker(row) {
            const block = createTemporaryObject(block_component, scene, { mine: row.mine, time_text: row.time })
            verify(block)
            const header = findChild(block, "header_row")
            const speaker = findChild(header, "speaker_label"), time = findChild(header, "caption_time")
            compare(speaker.text, row.mine ? "我" : "对方")
            compare(header.x, row.mine ? block.width - header.width : 0)
            if (row.time === "") {
                verify(!time.visible)
                compare(header.width, speaker.width)
                compare(speaker.x, 0)
            } else if (row.mine) {
                compare(time.text, row.time)
                compare(time.x, 0)
                compare(speaker.x, time.width + 8)
                compare(header.width, time.width + 8 + speaker.width)
            } else {
                compare(time.text, row.time)
                compare(speaker.x, 0)
                compare(time.x, speaker.width + 8)
                compare(header.width, speaker.width + 8 + time.width)
            }
        }

        function test_entries_are_centred_in_at_most_696_px() {
            show([{ original: "hello", translation: "你好", mine: true },
                                                { original: "a long sentence ".repeat(30), translation: "长句".repeat(60), mine: true }])
            const list = stream().list
            settle(list)
            const entry = list.itemAtIndex(0)
            const block = findChild(entry, "CaptionBlock")
            const w = entry.width
            compare(block.width, Math.min(w, 760) - 64)
            compare(block.x, (w - block.width) / 2)
            // A short caption of the user's gets a bubble 32 px wider than its text; a long one stops at 78 %.
            const short_bubble = findChild(block, "bubble")
            verify(short_bubble.width < 0.78 * block.width)
            compare(short_bubble.x + short_bubble.width, block.width)
            const long_bubble = findChild(findChild(list.itemAtIndex(1), "CaptionBlock"), "bubble")
            fuzzyCompare(long_bubble.width, 0.78 * block.width, 0.01)
        }

        function test_the_notice_and_day_line_head_the_first_entry() {
            win.write_for_test("session_title", "周会")
            win.write_for_test("session_day", "2000-01-02")
            show(rows(3))
            win.write_for_test("session_phase", WindowEnums.Failed)
            win.write_for_test("session_active", false)
            const list = stream().list
            settle(list)
            compare(stream().connection_lost, true)
            compare(list.contentY, list.originY)
            const first = list.itemAtIndex(0)
            verify(findChild(first, "ConnectionLostNoticeHost"))
            compare(findChild(first, "CaptionDayLine").text, "2000年1月2日 周会")
            compare(findChild(list.itemAtIndex(1), "ConnectionLostNoticeHost"), null)
            win.write_for_test("english_ui", true)
            UiText.english = true
            compare(findChild(first, "CaptionDayLine").text, "Jan 2, 2000 周会")
            UiText.english = false
        }

        function test_retry_starts_again_even_while_the_session_is_marked_active() {
            const stops = createTemporaryObject(spy_component, scene, { target: win.session_controller, signalName: "stop_requested" })
            const starts = createTemporaryObject(spy_component, scene, { target: win.session_controller, signalName: "start_requested" })
            show(rows(2))
            win.write_for_test("session_phase", WindowEnums.Failed)
            verify(win.session.session_active)
            const list = stream().list
            settle(list)
            const retry = findChild(list.itemAtIndex(0), "retry_button")
            mouseClick(retry)
            compare(starts.count, 1)
            compare(stops.count, 1)
            verify(win.session.session_active)
            compare(win.session.session_phase, WindowEnums.Connecting)
        }

        function test_retry_waits_for_a_start_in_progress() {
            const starts = createTemporaryObject(spy_component, scene, { target: win.session_controller, signalName: "start_requested" })
            show(rows(2))
            win.write_for_test("session_phase", WindowEnums.Failed)
            win.write_for_test("start_pending", true)
            const list = stream().list
            settle(list)
            mouseClick(findChild(list.itemAtIndex(0), "retry_button"))
            compare(starts.count, 0)
            verify(win.session.session_active)
        }

        function test_the_service_error_shows_without_the_key() {
            win.write_for_test("api_key_input", "my-secret-key-1")
            show(rows(2))
            win.write_for_test("session_error_text", "401 rejected my-secret-key-1")
            win.write_for_test("session_phase", WindowEnums.Failed)
            const list = stream().list
            settle(list)
            const body = findChild(findChild(list.itemAtIndex(0), "ConnectionLostNoticeHost"), "body")
            compare(body.text, "401 rejected ***")
            // While the translation-stopped dialog says the failure, the card above the captions
            // does not say it too.
            win.write_for_test("session_stopped_visible", true)
            compare(body.visible, false)
            win.write_for_test("session_stopped_visible", false)
            compare(body.visible, true)
            compare(body.text, "401 rejected ***")
        }

        // New captions leave a follow step for later; the stream torn down before it runs (History
        // chosen right after Start, or the stream rebuilt for a failure) must not run it.
        function test_a_stream_torn_down_after_new_captions_says_nothing_data() {
            return [
                { tag: "history chosen", teardown: () => { win.write_for_test("session_mode", 1) } },
                { tag: "rebuilt for a failure", teardown: () => { win.write_for_test("session_phase", WindowEnums.Failed) } },
                { tag: "window closed", teardown: () => { win.destroy() } }
            ]
        }

        function test_a_stream_torn_down_after_new_captions_says_nothing(data) {
            failOnWarning(/bottom_offset|TypeError|Internal error/)
            show(rows(3))
            settle(stream().list)
            const old = stream()
            show(rows(40))
            // Laid out: the list grew, and the follow step waits for the next turn.
            old.list.forceLayout()
            data.teardown()
            wait(50)
            verify(data.tag === "window closed" || stream() !== old)
        }

        function test_check_service_opens_the_first_settings_page() {
            win.write_for_test("settings_page", 4)
            show(rows(2))
            win.write_for_test("session_phase", WindowEnums.Failed)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
            const list = stream().list
            settle(list)
            const button = findChild(list.itemAtIndex(0), "service_button")
            findChild(button, "focus_area").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(win.settings.settings_page, 0)
            verify(win.settings.settings_visible)
        }
    }

    Component {
        id: spy_component
        SignalSpy {}
    }
}
