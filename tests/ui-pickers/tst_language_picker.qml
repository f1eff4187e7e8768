import QtQuick
import QtTest
import Vokari.Ui

// The language picker on the real window: opening, geometry, keys and commits.
Item {
    id: scene
    width: 100
    height: 100

    Component {
        id: window_component
        MainWindow { width: 1280; height: 880 }
    }

    TestCase {
        name: "LanguagePicker"
        when: windowShown

        property var win: null
        property var calls: []

        function init() {
            calls = []
            win = createTemporaryObject(window_component, scene)
            win.visible = true
            // The picker's requests, heard where the program hears them.
            const devices = win.devices_controller
            devices.direction_language_requested.connect((side, row) => calls.push(["select_direction_language", side, row]))
            devices.meeting_language_requested.connect((slot, index) => calls.push(["select_meeting_language", slot, index]))
            devices.direction_swap_requested.connect((pair) => calls.push(["swap_direction", pair]))
            win.venue_controller.venue_setting_requested.connect((field, index) => calls.push(["save_venue_settings", field, index]))
        }
        function cleanup() {
            Theme.dark_mode = false
        }

        function overlay() {
            return findChild(win.contentItem, "LanguagePickerOverlay")
        }
        // Searched through the content of the overlay's popup, which the window's overlay draws.
        function item(name) {
            return findChild(overlay().dialog_popup.contentItem, name)
        }
        function row(code, zh, en, own, src, tgt) {
            return { chinese_name: zh, code: code, english_name: en, native_name: own, source_row: src, target_row: tgt }
        }
        // Three catalogue rows: zh and en pair both ways, es pairs with nothing.
        function use_catalogue() {
            win.write_for_test("language_picker_rows", [row("zh", "中文", "Chinese", "中文", 0, 0), row("en", "英语", "English", "English", 1, 1),
                                                        row("es", "西班牙语", "Spanish", "Español", -1, -1)])
            win.write_for_test("language_catalogue_mode", true)
            win.write_for_test("source_language_row", 0)
            win.write_for_test("target_language_row", 1)
        }
        function use_slots() {
            const names = []
            for (let i = 0; i < 60; ++i)
                names.push("L" + i)
            win.write_for_test("slot_input_language_rows", names)
            win.write_for_test("slot_output_language_rows", names.slice(0, 29))
            win.write_for_test("slot_language_indexes", [0, 20, 3, 0])
            win.write_for_test("slot_languages_active", true)
        }
        // The header's chip of a side, and its left edge in the coordinates of `item`.
        function chip(side) {
            return findChild(win.contentItem, side === 0 ? "self_language_button" : "other_language_button")
        }
        function chip_left(side, item) {
            return item.mapFromItem(chip(side), 0, 0).x
        }
        // Openings as the header's chips make them: the chips' holder hands itself in, then asks.
        function open_side(side) {
            const pair = findChild(win.contentItem, "LanguageSwapChip")
            pair.language_picker_opening(pair)
            win.devices_controller.open_language_picker(side)
        }
        function open_slot(slot) {
            // The route's sides hand themselves in through the header.
            findChild(win.contentItem, "LiveHeader").language_picker_opening(findChild(win.contentItem, "LanguageSidesRow"))
            win.devices_controller.open_language_picker_secondary(slot)
        }
        function key(k, modifiers) {
            keyClick(k, modifiers === undefined ? Qt.NoModifier : modifiers)
        }

        function test_direction_panel_geometry() {
            use_catalogue()
            open_side(WindowEnums.SourceSide)
            verify(overlay())
            const panel = item("language_picker_panel")
            verify(panel)
            compare(panel.y, 50)
            compare(panel.width, 260)
            verify(chip(0).width > 0)
            compare(panel.x, chip_left(0, panel.parent))
            compare(panel.frame, 7)
            compare(panel.content_inset, 0)
            compare(panel.list_width, 246)
            compare(panel.panel_height, panel.preferred_height + 14)
            win.write_for_test("windows_platform", true)
            compare(panel.frame, 1)
            compare(panel.content_inset, 6)
            compare(panel.list_width, 258)
            // Target side: the panel moves under the target chip.
            open_side(WindowEnums.TargetSide)
            const target = item("language_picker_panel")
            verify(chip_left(1, target.parent) > chip_left(0, target.parent))
            compare(target.x, chip_left(1, target.parent))
        }

        // The header lays its chips out after the service's name: another service moves them, and
        // the panel opens under the chip where it is now.
        function test_panel_follows_the_chip_after_the_service_changes() {
            use_catalogue()
            const before = chip(0).mapToItem(null, 0, 0).x
            win.write_for_test("service_provider", 3)
            tryVerify(() => chip(0).mapToItem(null, 0, 0).x !== before)
            open_side(WindowEnums.SourceSide)
            const panel = item("language_picker_panel")
            compare(panel.x, chip_left(0, panel.parent))
        }

        function test_panel_caps_at_580() {
            const rows = []
            for (let i = 0; i < 40; ++i)
                rows.push(row("c" + i, "n" + i, "n" + i, "n" + i, i, i))
            win.write_for_test("language_picker_rows", rows)
            open_side(WindowEnums.SourceSide)
            const panel = item("language_picker_panel")
            compare(panel.panel_height, 580)
            verify(panel.content_overflows)
        }

        // A new catalogue keeps the rows of the languages it shares, and where the list is scrolled:
        // a language that can no longer be chosen greys its own row.
        function test_a_new_catalogue_keeps_the_rows_it_shares() {
            const rows = []
            for (let i = 0; i < 40; ++i)
                rows.push(row("c" + i, "n" + i, "n" + i, "n" + i, i, i))
            win.write_for_test("language_picker_rows", rows)
            open_side(WindowEnums.SourceSide)
            const list = findChild(item("language_picker_panel"), "list")
            list.contentY = 300
            const kept = item("language_row_5")
            const option = findChild(kept, "option")
            verify(option.enabled)
            rows[5] = row("c5", "n5", "n5", "n5", -1, 5)
            win.write_for_test("language_picker_rows", rows)
            compare(item("language_row_5"), kept)
            verify(!option.enabled)
            compare(list.contentY, 300)
            // One more at the top: the rows below it are the same rows, one place down.
            win.write_for_test("language_picker_rows", [row("new", "n", "n", "n", 0, 0)].concat(rows))
            compare(item("language_row_6"), kept)
        }

        function test_rows_follow_the_offsets() {
            use_catalogue()
            open_side(WindowEnums.SourceSide)
            const content = item("content")
            const offsets = [34, 74, 165]
            for (let i = 0; i < 3; ++i) {
                const option = findChild(item("language_row_" + i), "option")
                compare(option.mapToItem(content, 0, 0).y, offsets[i], "row " + i)
            }
            compare(findChild(item("language_row_0"), "option").height, 40)
            compare(findChild(item("language_row_1"), "option").height, 55)
            compare(item("language_row_2").height, 91)
            verify(findChild(item("language_row_2"), "more_languages").item)
            verify(!findChild(item("language_row_1"), "more_languages").item)
        }

        function test_titles_data() {
            return [
                { tag: "source", venue: false, side: WindowEnums.SourceSide, zh: "我说的语言", en: "Language I speak" },
                { tag: "target", venue: false, side: WindowEnums.TargetSide, zh: "对方说的语言", en: "Language they speak" },
                { tag: "venue source", venue: true, side: WindowEnums.SourceSide, zh: "现场发言的语言", en: "Venue speech language" },
                { tag: "venue target", venue: true, side: WindowEnums.TargetSide, zh: "扬声器播报的语言", en: "Speaker playback language" },
            ]
        }
        function test_titles(data) {
            win.write_for_test("venue_language_options", ["中文", "English"])
            win.write_for_test("session_mode", data.venue ? 2 : 0)
            open_side(data.side)
            compare(item("title").text, data.zh)
            win.write_for_test("english_ui", true)
            compare(item("title").text, data.en)
        }

        function test_model_note_follows_the_service_of_the_mode() {
            win.write_for_test("service_provider", 0)
            open_side(WindowEnums.SourceSide)
            verify(item("model_note_loader").item)
            win.write_for_test("service_provider", 1)
            verify(!item("model_note_loader").item)
            win.write_for_test("language_picker_open", false)
            win.write_for_test("venue_language_options", ["a", "b"])
            win.write_for_test("session_mode", 2)
            win.write_for_test("venue_service_provider", 0)
            open_side(WindowEnums.SourceSide)
            verify(item("model_note_loader").item)
        }

        // The chip band: y 8 to 44 with both ends, the left edge in and the right edge out, on the
        // header's own chips. `dx` counts from the chip's left edge, "width" being its right edge.
        function test_backdrop_click_data() {
            return [
                { tag: "source chip top edge", chip: 0, dx: 10, y: 8, open: true, side: WindowEnums.SourceSide },
                { tag: "source chip bottom edge", chip: 0, dx: 10, y: 44, open: true, side: WindowEnums.SourceSide },
                { tag: "above the band", chip: 0, dx: 10, y: 7.9, open: false },
                { tag: "below the band", chip: 0, dx: 10, y: 44.1, open: false },
                { tag: "source chip left edge", chip: 0, dx: 0, y: 20, open: true, side: WindowEnums.SourceSide },
                { tag: "source chip right edge", chip: 0, dx: "width", y: 20, open: false },
                { tag: "target chip switches the side", from: WindowEnums.SourceSide, chip: 1, dx: 10, y: 20, open: true, side: WindowEnums.TargetSide },
                { tag: "target chip of the open side closes", chip: 1, dx: 10, y: 20, open: false },
                { tag: "elsewhere", chip: 0, dx: 500, y: 300, open: false },
            ]
        }
        function test_backdrop_click(data) {
            open_side(data.from === undefined ? WindowEnums.TargetSide : data.from)
            const backdrop = findChild(overlay().dialog_popup.contentItem, "backdrop")
            const dx = data.dx === "width" ? chip(data.chip).width : data.dx
            overlay().dismiss(chip_left(data.chip, backdrop) + dx, data.y)
            compare(win.devices.language_picker_open, data.open)
            if (data.open)
                compare(win.devices.language_picker_side, data.side)
        }

        function test_second_click_on_the_open_side_closes() {
            open_side(WindowEnums.SourceSide)
            open_side(WindowEnums.SourceSide)
            verify(!win.devices.language_picker_open)
            win.write_for_test("session_active", true)
            open_side(WindowEnums.SourceSide)
            verify(!win.devices.language_picker_open)
        }

        // A route slot's chip in the header, in the window's coordinates.
        function slot_chip(slot) {
            const chip = findChild(win.contentItem, "LanguageSidesRow").chip(slot)
            const p = chip.mapToItem(null, 0, 0)
            return Qt.rect(p.x, p.y, chip.width, chip.height)
        }

        // Each slot's touch area lies on that slot's chip in the header; one with no chip (opened
        // from no header) shrinks to nothing at the left limit.
        function test_slot_hotspots() {
            use_slots()
            open_slot(0)
            for (let slot = 0; slot < 4; ++slot) {
                const chip = slot_chip(slot)
                verify(chip.width > 0, "slot " + slot)
                const spot = item("slot_hotspot_" + slot)
                compare(spot.y, chip.y, "slot " + slot)
                compare(spot.height, 36)
                compare(spot.x, Math.max(chip.x, 252), "slot " + slot)
                compare(spot.x + spot.width, Math.min(chip.x + chip.width, win.width), "slot " + slot)
            }
            findChild(win.contentItem, "layer_4").opener = null
            compare(item("slot_hotspot_3").x, 252)
            compare(item("slot_hotspot_3").width, 0)
        }

        // The list opens 18 px under its chip's centre, at the chip's left edge, as tall as its 60
        // rows allow up to 420 px and no taller than the window's room below it.
        function test_slot_list_geometry_data() {
            return [
                { tag: "under its chip", wh: 880, chip: true },
                { tag: "short window", wh: 300, chip: true },
                { tag: "no room at all", wh: 40, chip: true },
                { tag: "no chip", wh: 880, chip: false },
            ]
        }
        function test_slot_list_geometry(data) {
            use_slots()
            win.height = data.wh
            // The platform tells the new height with its next events.
            tryCompare(win, "height", data.wh)
            // Without a chip: opened from no header.
            if (data.chip)
                open_slot(0)
            else
                win.devices_controller.open_language_picker_secondary(0)
            const chip = data.chip ? slot_chip(0) : Qt.rect(0, 0, 0, 0)
            const list = item("slot_language_list")
            const top = data.chip ? chip.y + 36 : 18
            verify(!data.chip || chip.x > 260)
            compare(list.x, data.chip ? chip.x : 260)
            compare(list.y, top)
            compare(list.height, Math.max(Math.min(420, data.wh - top - 12), 0))
        }

        function test_slot_list_rows_by_parity() {
            use_slots()
            open_slot(1)
            compare(findChild(item("slot_language_list"), "list").count, 29)
            // Row 20 of slot 1 opens as the last visible row of the 406 px view.
            compare(win.devices.language_picker_selected_row, 20)
            compare(findChild(item("slot_language_list"), "list").scroll_offset, -434)
            // Another slot shows its row from the top: row 3 is in view there.
            open_slot(2)
            compare(findChild(item("slot_language_list"), "list").count, 60)
            compare(win.devices.language_picker_selected_row, 3)
            compare(findChild(item("slot_language_list"), "list").scroll_offset, 0)
            open_slot(2)
            verify(!win.devices.language_picker_open)
        }

        function test_slot_keys() {
            use_slots()
            open_slot(0)
            wait(0)
            key(Qt.Key_Up)
            const list = findChild(item("slot_language_list"), "list")
            compare(win.devices.language_picker_selected_row, 59)
            compare(list.scroll_offset, -(59 * 40 + 40 - 406))
            key(Qt.Key_Down)
            compare(win.devices.language_picker_selected_row, 0)
            compare(list.scroll_offset, 0)
            key(Qt.Key_Tab)
            compare(win.devices.language_picker_selected_row, 1)
            key(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(win.devices.language_picker_selected_row, 0)
            key(Qt.Key_Down)
            key(Qt.Key_Return)
            compare(calls, [["select_meeting_language", 0, 1]])
            verify(!win.devices.language_picker_open)
        }

        function test_escape_closes() {
            use_catalogue()
            open_side(WindowEnums.SourceSide)
            wait(0)
            key(Qt.Key_Escape)
            verify(!win.devices.language_picker_open)
        }

        function test_catalogue_keys_skip_rows_of_no_pair() {
            use_catalogue()
            open_side(WindowEnums.TargetSide)
            wait(0)
            compare(win.devices.language_picker_selected_row, 1)
            key(Qt.Key_Down)
            compare(win.devices.language_picker_selected_row, 0)
            key(Qt.Key_Down)
            compare(win.devices.language_picker_selected_row, 1)
            key(Qt.Key_Space)
            compare(calls, [["select_direction_language", WindowEnums.TargetSide, 1]])
        }

        function test_venue_keys_scroll_a_460_px_view() {
            const options = []
            for (let i = 0; i < 20; ++i)
                options.push("V" + i)
            win.write_for_test("session_mode", 2)
            win.write_for_test("venue_language_options", options)
            win.write_for_test("venue_language_index", 15)
            open_side(WindowEnums.SourceSide)
            wait(0)
            const panel = item("language_picker_panel")
            compare(win.devices.language_picker_selected_row, 15)
            compare(panel.scroll_y, -(15 * 40 + 40 - 460))
            compare(findChild(panel, "list").contentY, 15 * 40 + 40 - 460)
            key(Qt.Key_Down)
            compare(win.devices.language_picker_selected_row, 16)
            compare(panel.scroll_y, -(16 * 40 + 40 - 460))
            key(Qt.Key_Up)
            compare(panel.scroll_y, -(16 * 40 + 40 - 460), "a row in view scrolls nothing")
            key(Qt.Key_Down)
            key(Qt.Key_Return)
            compare(calls, [["save_venue_settings", 3, 16]])
        }

        // Past the last row the highlight wraps to the first, and the list to its top.
        function test_venue_keys_wrap_to_the_top() {
            const options = []
            for (let i = 0; i < 13; ++i)
                options.push("V" + i)
            win.write_for_test("session_mode", 2)
            win.write_for_test("venue_language_options", options)
            win.write_for_test("venue_language_index", 11)
            open_side(WindowEnums.SourceSide)
            wait(0)
            const panel = item("language_picker_panel")
            // Row 11 spans 440 to 480.
            compare(panel.scroll_y, -20)
            key(Qt.Key_Down)
            compare(win.devices.language_picker_selected_row, 12)
            compare(panel.scroll_y, -60)
            key(Qt.Key_Down)
            compare(win.devices.language_picker_selected_row, 0)
            compare(panel.scroll_y, 0)
        }

        // The catalogue opens with the side's row in view: its 55 px row in a 520 px list, where
        // the column has put it. The other side opens from the top again.
        function test_catalogue_opens_with_the_choice_in_view() {
            const rows = []
            for (let i = 0; i < 20; ++i)
                rows.push(row("c" + i, "中" + i, "n" + i, "n" + i, i, i))
            win.write_for_test("language_picker_rows", rows)
            win.write_for_test("language_catalogue_mode", true)
            win.write_for_test("source_language_row", 0)
            win.write_for_test("target_language_row", 12)
            open_side(WindowEnums.TargetSide)
            wait(0)
            const panel = item("language_picker_panel")
            compare(win.devices.language_picker_selected_row, 12)
            // Row 12 spans 730 to 785 (the title, the heading before row 2, twelve 55 px rows).
            compare(panel.scroll_y, -(34 + 36 + 12 * 55 + 55 - 520))
            open_side(WindowEnums.SourceSide)
            wait(0)
            compare(win.devices.language_picker_selected_row, 0)
            compare(item("language_picker_panel").scroll_y, 0)
        }

        // Every refusal leaves the picker open and invokes nothing.
        function test_refused_commits_data() {
            return [
                { tag: "catalogue row of no pair", mode: "catalogue", index: 2 },
                { tag: "catalogue while a session runs", mode: "catalogue", index: 0, set: { session_active: true } },
                { tag: "catalogue index past the rows", mode: "catalogue", index: 3 },
                { tag: "catalogue negative index", mode: "catalogue", index: -1 },
                { tag: "slot while a session runs", mode: "slot", index: 0, set: { session_active: true } },
                { tag: "slot index past the rows", mode: "slot", index: 60 },
                { tag: "venue while live", mode: "venue", index: 0, set: { venue_live: true } },
                { tag: "venue index past the rows", mode: "venue", index: 2 },
            ]
        }
        function test_refused_commits(data) {
            use_catalogue()
            use_slots()
            win.write_for_test("slot_languages_active", false)
            win.write_for_test("venue_language_options", ["a", "b"])
            if (data.mode === "slot") {
                win.write_for_test("slot_languages_active", true)
                open_slot(0)
            } else if (data.mode === "venue") {
                win.write_for_test("session_mode", 2)
                open_side(WindowEnums.SourceSide)
            } else {
                open_side(WindowEnums.SourceSide)
            }
            verify(win.devices.language_picker_open)
            for (const name in (data.set || {}))
                win.write_for_test(name, data.set[name])
            win.devices_controller.choose_language(data.index)
            compare(calls, [])
            verify(win.devices.language_picker_open)
        }

        function test_pair_mode_commits_the_direction() {
            win.write_for_test("language_picker_rows", [row("zh", "中文", "Chinese", "中文", 0, 0), row("en", "英语", "English", "English", 1, 1)])
            win.write_for_test("language_catalogue_mode", false)
            win.write_for_test("language_pair_index", 0)
            open_side(WindowEnums.SourceSide)
            win.devices_controller.choose_language(0)
            compare(calls, [])
            verify(!win.devices.language_picker_open)
            open_side(WindowEnums.SourceSide)
            win.devices_controller.choose_language(1)
            compare(win.devices.language_pair_index, 1)
            compare(calls, [["swap_direction", 1]])
        }

        function test_a_mode_change_closes_the_picker() {
            use_slots()
            open_slot(0)
            win.write_for_test("slot_languages_active", false)
            verify(!win.devices.language_picker_open)
            win.write_for_test("language_catalogue_mode", true)
            open_side(WindowEnums.SourceSide)
            win.write_for_test("session_mode", 2)
            verify(!win.devices.language_picker_open)
        }

        // Control+Return does not start or stop a session under an open picker.
        function test_start_shortcut_waits_for_the_pickers_data() {
            return [
                { tag: "language picker", open: "language_picker_open" },
                { tag: "device picker", open: "device_picker_open" },
            ]
        }
        function test_start_shortcut_waits_for_the_pickers(data) {
            if (win.session.session_mode === WindowEnums.Archive)
                win.write_for_test("session_mode", WindowEnums.Meeting)
            const rules = findChild(win, "window_key_rules")
            verify(!rules.start_shortcut_blocked)
            win.write_for_test(data.open, true)
            verify(rules.start_shortcut_blocked)
            win.write_for_test(data.open, false)
            verify(!rules.start_shortcut_blocked)
        }

        function test_a_row_click_commits() {
            use_catalogue()
            open_side(WindowEnums.SourceSide)
            const option = findChild(item("language_row_1"), "option")
            mouseClick(option)
            compare(calls, [["select_direction_language", WindowEnums.SourceSide, 1]])
            verify(!win.devices.language_picker_open)
        }
    }
}
