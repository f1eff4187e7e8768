import QtQuick
import QtTest
import Vokari.Ui

// The keyboard rules of the live screens: Space and Return activate what holds the focus, other
// keys pass on, the focus ring shows only for keyboard focus, and Tab reaches every control.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        LiveWindow {}
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        name: "LiveKeys"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
        }
        function cleanup() {
            Theme.dark_mode = false
        }

        function item(name) {
            return findChild(win.contentItem, name)
        }

        function test_service_chip_keys_data() {
            return [
                { tag: "space", key: Qt.Key_Space, signed_in: true, opens: true },
                { tag: "return", key: Qt.Key_Return, signed_in: true, opens: true },
                { tag: "keypad enter", key: Qt.Key_Enter, signed_in: true, opens: true },
                { tag: "a letter", key: Qt.Key_A, signed_in: true, opens: false },
                { tag: "signed out", key: Qt.Key_Space, signed_in: false, opens: false },
            ]
        }
        function test_service_chip_keys(data) {
            // Before start-up has loaded its state the page shows without an account.
            win.write_for_test("startup_state_loaded", false)
            win.write_for_test("signed_in", data.signed_in)
            const focus = item("service_chip_focus")
            focus.forceActiveFocus(Qt.TabFocusReason)
            verify(focus.activeFocus)
            compare(item("service_chip_focus_ring").visible, true)
            keyClick(data.key)
            compare(win.service_page.service_picker_open, data.opens)
        }

        function test_a_click_acts_without_the_focus_ring() {
            const chip = item("service_chip")
            mouseClick(chip)
            verify(win.service_page.service_picker_open)
            compare(item("service_chip_focus_ring").visible, false)
            mouseClick(chip)
            verify(!win.service_page.service_picker_open)
        }

        // Every control of the page is on the Tab chain, and so is the status pill, so that the
        // state can be read out.
        function test_tab_reaches_the_mode_entries_the_chips_and_the_status_line() {
            const start = item("service_chip_focus")
            start.forceActiveFocus(Qt.TabFocusReason)
            const wanted = ["account_chip", "StatusPill", "mode_meeting", "mode_venue", "mode_history", "status_line"]
            const reached = []
            let current = start
            for (let i = 0; i < 60; ++i) {
                current = current.nextItemInFocusChain(true)
                for (let p = current; p; p = p.parent)
                    if (wanted.indexOf(p.objectName) >= 0 && reached.indexOf(p.objectName) < 0)
                        reached.push(p.objectName)
            }
            compare(reached.sort(), wanted.slice().sort())
        }

        function test_keys_on_the_page_controls_data() {
            return [
                { tag: "venue entry, Return", focus: "mode_venue", ring: "focus_ring", key: Qt.Key_Return,
                  check: () => win.session.session_mode === 2 },
                { tag: "history entry, Space", focus: "mode_history", ring: "focus_ring", key: Qt.Key_Space,
                  check: () => win.session.session_mode === 1 },
                { tag: "account chip, Space", focus: "account_chip_focus", ring: "account_chip_focus_ring", key: Qt.Key_Space,
                  check: () => win.settings.settings_visible && win.settings.settings_page === WindowEnums.AccountPage },
                { tag: "status line, Return", focus: "status_line", ring: "status_line_focus_ring", key: Qt.Key_Return,
                  check: () => win.settings.settings_visible && win.settings.settings_page === WindowEnums.AudioDevicesPage },
                { tag: "status pill, Return does nothing", focus: "StatusPill", ring: "status_pill_focus_ring", key: Qt.Key_Return,
                  check: () => !win.settings.settings_visible && win.session.session_mode === 0 },
            ]
        }
        function test_keys_on_the_page_controls(data) {
            const target = item(data.focus)
            target.forceActiveFocus(Qt.TabFocusReason)
            verify(target.activeFocus)
            // The ring that marks this control, found beside or inside it.
            const ring = findChild(target, data.ring) || findChild(target.parent, data.ring)
            verify(ring !== null, data.ring)
            verify(ring.visible, "no focus ring")
            keyClick(data.key)
            verify(data.check(), data.tag)
        }

        // A mode chosen with the pointer takes the keys along: Tab and Shift+Tab go on from the
        // entry last clicked, not from where the focus was before.
        function test_tab_goes_on_from_the_clicked_mode_entry_data() {
            return [
                { tag: "venue, then history, Shift+Tab", clicks: ["mode_venue", "mode_history"], back: true,
                  mode: 1, lands: "mode_venue" },
                { tag: "history, then venue, Tab", clicks: ["mode_history", "mode_venue"], back: false,
                  mode: 2, lands: "mode_history" },
                { tag: "history, then meeting, Tab", clicks: ["mode_history", "mode_meeting"], back: false,
                  mode: 0, lands: "mode_venue" },
                { tag: "venue, Shift+Tab", clicks: ["mode_venue"], back: true, mode: 2, lands: "mode_meeting" },
            ]
        }
        function test_tab_goes_on_from_the_clicked_mode_entry(data) {
            item("status_line").forceActiveFocus(Qt.TabFocusReason)
            for (const name of data.clicks) {
                mouseClick(item(name))
                verify(item(name).activeFocus, name)
                // The ring is for keyboard focus: a click leaves none.
                compare(findChild(item(name), "focus_ring").visible, false, name)
            }
            compare(win.session.session_mode, data.mode)
            if (data.back)
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            else
                keyClick(Qt.Key_Tab)
            compare(win.activeFocusItem.objectName, data.lands)
            // Reached by the keyboard, the next entry shows its ring, and so does the clicked one
            // when Tab comes back to it.
            const landed = findChild(item(data.lands), "focus_ring")
            if (landed)
                compare(landed.visible, true, data.lands)
            if (data.back)
                keyClick(Qt.Key_Tab)
            else
                keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            const last = data.clicks[data.clicks.length - 1]
            compare(win.activeFocusItem.objectName, last)
            compare(findChild(item(last), "focus_ring").visible, true, last)
        }

        function test_swap_by_keys_writes_the_pair_and_fires_once() {
            const swaps = createTemporaryObject(spy_component, scene, { target: win.devices_controller, signalName: "direction_swap_requested" })
            item("swap_focus_scope").forceActiveFocus(Qt.TabFocusReason)
            compare(item("swap_focus_ring").visible, true)
            keyClick(Qt.Key_Return)
            compare(win.devices.language_pair_index, 1)
            compare(swaps.count, 1)
            compare(swaps.signalArguments[0][0], 1)
            keyClick(Qt.Key_B)
            compare(swaps.count, 1)
            keyClick(Qt.Key_Space)
            compare(win.devices.language_pair_index, 0)
            compare(swaps.signalArguments[1][0], 0)
        }

        // A pair from the service's language catalogue swaps through the meeting languages: the
        // user's side takes the other side's row, the pair index stays, and no pair direction is
        // sent; by click and by key alike.
        function test_a_catalogue_pair_swaps_by_confirming_the_other_row_data() {
            return [
                { tag: "click", key: 0, pair: 0 },
                { tag: "space", key: Qt.Key_Space, pair: 0 },
                { tag: "return, English first", key: Qt.Key_Return, pair: 1 },
            ]
        }
        function test_a_catalogue_pair_swaps_by_confirming_the_other_row(data) {
            const swaps = createTemporaryObject(spy_component, scene, { target: win.devices_controller, signalName: "direction_swap_requested" })
            const confirms = createTemporaryObject(spy_component, scene, { target: win.devices_controller, signalName: "direction_language_confirmed" })
            win.write_for_test("language_catalogue_mode", true)
            win.write_for_test("language_pair_index", data.pair)
            win.write_for_test("target_language_row", 1 - data.pair)
            if (data.key) {
                item("swap_focus_scope").forceActiveFocus(Qt.TabFocusReason)
                keyClick(data.key)
            } else {
                mouseClick(item("swap_button"))
            }
            compare(confirms.count, 1)
            compare(swaps.count, 0)
            compare(confirms.signalArguments[0][0], 1 - data.pair)
            compare(win.devices.language_pair_index, data.pair)
        }

        function test_nothing_swaps_while_a_session_runs() {
            const swaps = createTemporaryObject(spy_component, scene, { target: win.devices_controller, signalName: "direction_swap_requested" })
            win.write_for_test("session_active", true)
            compare(item("swap_group").opacity, 0.45)
            mouseClick(item("swap_button"))
            compare(swaps.count, 0)
            compare(win.devices.language_pair_index, 0)
            compare(item("self_language_button").enabled_state, false)
            compare(findChild(item("self_language_button"), "chevron").item, null)
        }

        function test_sidebar_toggles_flip_first_then_tell_the_application() {
            const languages = createTemporaryObject(spy_component, scene, { target: win.account_controller, signalName: "ui_language_requested" })
            const looks = createTemporaryObject(spy_component, scene, { target: win.settings_controller, signalName: "appearance_save_requested" })
            const language = item("LanguageToggle")
            compare(language.text, "EN")
            findChild(language, "focus_scope").forceActiveFocus(Qt.TabFocusReason)
            compare(findChild(language, "focus_ring").visible, true)
            keyClick(Qt.Key_Space)
            verify(win.shell.english_ui)
            compare(language.text, "中")
            keyClick(Qt.Key_Q)
            compare(languages.count, 1)
            mouseClick(language)
            compare(languages.count, 2)
            compare(languages.signalArguments[0][0], true)
            compare(languages.signalArguments[1][0], false)
            const looks_toggle = item("AppearanceToggle")
            mouseClick(looks_toggle)
            verify(Theme.dark_mode)
            compare(looks.signalArguments[0][0], true)
            compare(findChild(looks_toggle, "focus_ring").visible, false)
        }

        function test_the_history_start_button_by_keys() {
            win.write_for_test("session_mode", 1)
            const key = item("key_handler")
            key.forceActiveFocus(Qt.TabFocusReason)
            verify(item("HistoryEmptyState").focused)
            keyClick(Qt.Key_Escape)
            compare(win.session.session_mode, 1)
            keyClick(Qt.Key_Return)
            compare(win.session.session_mode, 0)
        }

        function test_language_chips_open_and_close_the_picker() {
            mouseClick(item("self_language_button"))
            verify(win.devices.language_picker_open)
            compare(win.devices.language_picker_side, WindowEnums.SourceSide)
            verify(item("self_language_button").expanded)
            mouseClick(item("other_language_button"))
            verify(win.devices.language_picker_open)
            compare(win.devices.language_picker_side, WindowEnums.TargetSide)
            verify(!item("self_language_button").expanded)
            mouseClick(item("other_language_button"))
            verify(!win.devices.language_picker_open)
        }

        function test_account_chip_signed_in_and_out() {
            const syncs = createTemporaryObject(spy_component, scene, { target: win.account_controller, signalName: "account_sync_requested" })
            const options = createTemporaryObject(spy_component, scene, { target: win.account_controller, signalName: "sign_in_options_requested" })
            const body = item("account_chip_body")
            win.write_for_test("account_name", "A very long display name that will not fit into the chip")
            compare(item("account_chip").width, 172)
            mouseClick(body)
            compare(win.settings.settings_page, 3)
            verify(win.settings.settings_visible)
            compare(syncs.count, 1)
            win.write_for_test("settings_visible", false)
            win.write_for_test("startup_state_loaded", false)
            win.write_for_test("signed_in", false)
            compare(findChild(body, "account_chip_label").text, "登录")
            mouseClick(body)
            verify(win.account.sign_in_dialog_open)
            compare(options.count, 1)
            verify(!win.settings.settings_visible)
        }
    }
}
