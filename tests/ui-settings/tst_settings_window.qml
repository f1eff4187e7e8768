import QtQuick
import QtTest
import Vokari.Ui

// The settings window on the real window: the panel's size, the navigation and what each entry
// writes, the header, the page slots and their lifetimes, closing, and the Tab trap.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        SettingsTestWindow {}
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        id: test
        name: "SettingsWindow"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            win.requestActivate()
            tryCompare(win, "active", true)
            waitForRendering(win.contentItem)
        }
        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
        }

        function find(name) { return findChild(win.contentItem, name) }
        function spy(signal_name, target) {
            return createTemporaryObject(spy_component, scene, { target: target || win, signalName: signal_name })
        }
        function open_page(page) {
            win.write_for_test("settings_page", page)
            wait(0)
        }
        function window_pos(item) { return item.mapToItem(win.contentItem, 0, 0) }

        function test_panel_size_follows_the_window_data() {
            return [
                { tag: "large", w: 1000, h: 800, x: 110, y: 110, pw: 780, ph: 580 },
                { tag: "exact", w: 860, h: 650, x: 40, y: 35, pw: 780, ph: 580 },
                { tag: "small", w: 700, h: 500, x: 40, y: 35, pw: 620, ph: 430 }
            ]
        }
        function test_panel_size_follows_the_window(data) {
            win.minimumWidth = 0
            win.minimumHeight = 0
            win.width = data.w
            win.height = data.h
            const panel = find("settings_panel")
            tryCompare(win.contentItem, "width", data.w)
            tryCompare(win.contentItem, "height", data.h)
            compare(panel.width, data.pw)
            compare(panel.x, data.x)
            compare(panel.y, data.y)
            compare(panel.height, data.ph)
            compare(find("settings_navigation").width, 200)
            compare(find("settings_navigation").height, data.ph - 2)
            compare(find("SettingsContentArea").width, data.pw - 202)
        }

        // A focused entry's ring is drawn whole, its right side included: nothing of the panel
        // covers the entry's right end (the column's corner strip lies beneath it), in both themes.
        function test_the_focused_entrys_ring_is_drawn_whole_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_the_focused_entrys_ring_is_drawn_whole(data) {
            Theme.dark_mode = data.dark
            open_page(2)
            const entry = find("SettingsNavItem2")
            entry.forceActiveFocus(Qt.TabFocusReason)
            const ring = findChild(entry, "focus_ring")
            verify(ring.visible)
            waitForRendering(win.contentItem)
            const image = grabImage(win.contentItem)
            const p = window_pos(ring)
            const ring_colour = Qt.color(Theme.focus_ring)
            const close = (c, what) => {
                verify(Math.abs(c.r - ring_colour.r) < 0.06 && Math.abs(c.g - ring_colour.g) < 0.06
                       && Math.abs(c.b - ring_colour.b) < 0.06, what + " " + c + " is not the ring's " + ring_colour)
            }
            const mid = Math.round(p.y + ring.height / 2)
            close(image.pixel(Math.round(p.x) + 1, mid), "left side")
            close(image.pixel(Math.round(p.x + ring.width) - 2, mid), "right side")
            // the column's right corners stay square
            compare(find("navigation_corner_strip").color, Theme.background_sunken)
        }

        function test_navigation_items_sit_at_their_fixed_places() {
            const ys = [66, 104, 142, 194, 232, 270]
            for (let i = 0; i < 6; ++i) {
                const item = find("SettingsNavItem" + i)
                compare(item.y, ys[i], "item " + i)
                compare(item.x, 8)
                compare(item.width, 184)
                compare(item.height, 36)
            }
            const close = find("SettingsCloseButton")
            compare(window_pos(close).x - window_pos(find("settings_navigation")).x, 12)
            compare(window_pos(close).y - window_pos(find("settings_navigation")).y, 16)
            compare(close.width, 36)
        }

        function test_each_item_selects_its_page_and_shows_its_title_data() {
            return [
                { tag: "translation", item: 0, title: "翻译服务", en: "Translation", page: "ServiceSettingsPage", header: 56, button: "" },
                { tag: "audio", item: 1, title: "音频设备", en: "Audio devices", page: "AudioSettingsPage", header: 62, button: "DeviceRefreshButton" },
                { tag: "general", item: 2, title: "通用", en: "General", page: "GeneralSettingsPage", header: 56, button: "" },
                { tag: "account", item: 3, title: "账号", en: "Account", page: "AccountSettingsPage", header: 56, button: "AccountRefreshButton" },
                { tag: "usage", item: 4, title: "API 用量", en: "API usage", page: "AccountSettingsPage", header: 56, button: "AccountRefreshButton" },
                { tag: "contact", item: 5, title: "联系我们", en: "Contact us", page: "ContactPage", header: 56, button: "" }
            ]
        }
        function test_each_item_selects_its_page_and_shows_its_title(data) {
            mouseClick(find("SettingsNavItem" + data.item))
            compare(win.settings.settings_page, data.item)
            for (let i = 0; i < 6; ++i)
                compare(find("SettingsNavItem" + i).selected, i === data.item)
            compare(find("settings_title").text, data.title)
            verify(find(data.page), data.page)
            compare(find("settings_header").height, data.header === 62 ? 30 : 24)
            const page_item = find(data.page)
            compare(window_pos(page_item).y - window_pos(find("SettingsContentArea")).y, data.header)
            for (const name of ["DeviceRefreshButton", "AccountRefreshButton"])
                compare(find(name) !== null, name === data.button, name)
            win.write_for_test("english_ui", true)
            compare(find("settings_title").text, data.en)
        }

        function test_account_entries_sync_only_while_signed_in() {
            const synced = spy("account_sync_requested", win.account_controller)
            mouseClick(find("SettingsNavItem3"))
            mouseClick(find("SettingsNavItem4"))
            mouseClick(find("SettingsNavItem4"))
            compare(synced.count, 3)
            // Signed out, the landing covers the window; the entry still only switches the page.
            win.write_for_test("signed_in", false)
            find("SettingsNavItem3").clicked()
            compare(win.settings.settings_page, 3)
            compare(synced.count, 3)
            find("SettingsNavItem1").clicked()
            compare(win.settings.settings_page, 1)
            compare(synced.count, 3)
        }

        function test_pages_are_made_afresh_except_between_account_and_usage() {
            open_page(2)
            const general = find("GeneralSettingsPage")
            open_page(1)
            compare(find("GeneralSettingsPage"), null)
            open_page(2)
            verify(find("GeneralSettingsPage") !== general)
            open_page(3)
            const account = find("AccountSettingsPage")
            const refresh = find("AccountRefreshButton")
            open_page(4)
            verify(find("AccountSettingsPage") === account)
            verify(find("AccountRefreshButton") === refresh)
            open_page(3)
            verify(find("AccountSettingsPage") === account)
        }

        function test_a_page_number_outside_the_range_shows_no_page() {
            for (const page of [6, -1]) {
                open_page(page)
                compare(find("settings_title").text, "")
                for (const name of ["ServiceSettingsPage", "AudioSettingsPage", "GeneralSettingsPage", "AccountSettingsPage", "ContactPage"])
                    compare(find(name), null)
                for (let i = 0; i < 6; ++i)
                    compare(find("SettingsNavItem" + i).selected, false)
            }
        }

        function test_every_entry_opens_its_page() {
            const pages = ["ServiceSettingsPage", "AudioSettingsPage", "GeneralSettingsPage", "AccountSettingsPage",
                           "AccountSettingsPage", "ContactPage"]
            for (let page = 0; page < pages.length; ++page) {
                open_page(page)
                verify(find(pages[page]) !== null, "page " + page)
            }
        }

        // An entry the keys reached keeps the keyboard when the pointer is pressed where nothing
        // takes it, but its ring goes: rings mark the keys' place only while the keys are in use.
        // Tab brings the ring back on the next entry.
        function test_a_press_elsewhere_leaves_no_ring_on_the_focused_entry_data() {
            return [
                { tag: "navigation column", target: "settings_navigation", x: 100, y: 400 },
                { tag: "page area", target: "SettingsContentArea", x: 300, y: 10 },
            ]
        }
        function test_a_press_elsewhere_leaves_no_ring_on_the_focused_entry(data) {
            open_page(2)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            const entry = find("SettingsNavItem0")
            compare(entry.activeFocus, true)
            verify(findChild(entry, "focus_ring").visible)
            mouseClick(find(data.target), data.x, data.y)
            compare(win.settings.settings_visible, true)
            compare(entry.activeFocus, true)
            compare(findChild(entry, "focus_ring").visible, false)
            keyClick(Qt.Key_Tab)
            const next = find("SettingsNavItem1")
            compare(next.activeFocus, true)
            verify(findChild(next, "focus_ring").visible)
        }

        function test_backdrop_closes_and_panel_does_not() {
            mouseClick(find("settings_navigation"), 100, 400)
            mouseClick(find("SettingsContentArea"), 300, 10)
            compare(win.settings.settings_visible, true)
            mouseClick(win.contentItem, 20, 20)
            compare(win.settings.settings_visible, false)
            wait(0)
            compare(find("SettingsWindow"), null)
        }

        function test_close_button_closes_without_taking_focus() {
            const close = find("SettingsCloseButton")
            compare(close.Accessible.name, "关闭设置")
            win.write_for_test("english_ui", true)
            compare(close.Accessible.name, "Close settings")
            mouseClick(close)
            compare(win.settings.settings_visible, false)
            compare(close.activeFocus, false)
        }

        function test_tab_wraps_inside_the_window_through_the_anchors() {
            open_page(2)
            compare(find("first_anchor").activeFocus, true)
            keyClick(Qt.Key_Tab)
            compare(find("SettingsCloseButton").activeFocus, true)
            verify(find("SettingsCloseButton").focused)
            // Shift+Tab from the first stop reaches the last anchor, then the last stop of the page.
            keyClick(Qt.Key_Backtab)
            compare(find("last_anchor").activeFocus, true)
            keyClick(Qt.Key_Backtab)
            compare(find("OnboardingStartButton").activeFocus, true)
            keyClick(Qt.Key_Tab)
            compare(find("first_anchor").activeFocus, true)
            keyClick(Qt.Key_Tab)
            compare(find("SettingsCloseButton").activeFocus, true)
            keyClick(Qt.Key_Space)
            compare(win.settings.settings_visible, false)
        }

        function test_escape_and_letters_leave_the_close_button_alone() {
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_A)
            compare(win.settings.settings_visible, true)
            keyClick(Qt.Key_Return)
            compare(win.settings.settings_visible, false)
        }

        // A dialog over the settings hands the keyboard back to the settings' control that had
        // it, never to the window behind them; Tab goes on from there.
        function test_a_dialog_over_it_hands_the_keyboard_back() {
            open_page(2)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            const entry = find("SettingsNavItem0")
            compare(entry.activeFocus, true)
            win.write_for_test("driver_install_dialog_open", true)
            wait(0)
            compare(entry.activeFocus, false)
            // Escape leaves the install prompt up; Tab and Return on "Later" close it.
            keyClick(Qt.Key_Escape)
            compare(win.devices.driver_install_dialog_open, true)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            compare(win.devices.driver_install_dialog_open, false)
            compare(win.settings.settings_visible, true)
            wait(0)
            compare(entry.activeFocus, true)
            keyClick(Qt.Key_Tab)
            compare(find("SettingsNavItem1").activeFocus, true)
        }

        function test_refocus_brings_the_focus_to_the_close_button() {
            open_page(1)
            win.refocus()
            compare(find("SettingsCloseButton").activeFocus, true)
        }

        function test_reopening_starts_afresh() {
            open_page(2)
            win.write_for_test("settings_visible", false)
            wait(0)
            win.write_for_test("settings_visible", true)
            wait(0)
            verify(find("GeneralSettingsPage"))
            compare(find("first_anchor").activeFocus, true)
        }

        // Nothing of the window is made while it is closed; opened, it shows the page chosen
        // meanwhile, holds the keyboard and hands it back to its close button as before.
        function test_made_only_while_shown_with_its_page_and_focus() {
            win.write_for_test("settings_visible", false)
            wait(0)
            compare(find("layer_6").item, null)
            compare(find("SettingsWindow"), null)
            win.write_for_test("settings_page", 2)
            win.write_for_test("settings_visible", true)
            wait(0)
            verify(find("SettingsWindow"))
            verify(find("GeneralSettingsPage"))
            compare(find("first_anchor").activeFocus, true)
            win.refocus()
            compare(find("SettingsCloseButton").activeFocus, true)
        }

        function test_refresh_buttons_data() {
            return [
                { tag: "device zh", page: 1, name: "DeviceRefreshButton", english: false, width: 100 },
                { tag: "device en", page: 1, name: "DeviceRefreshButton", english: true, width: 144 },
                { tag: "account zh", page: 3, name: "AccountRefreshButton", english: false, width: 100 },
                { tag: "account en", page: 4, name: "AccountRefreshButton", english: true, width: 148 }
            ]
        }
        function test_refresh_buttons(data) {
            win.write_for_test("english_ui", data.english)
            open_page(data.page)
            const button = find(data.name)
            compare(button.width, data.width)
            compare(button.height, 30)
            compare(window_pos(button).x + button.width, window_pos(find("SettingsContentArea")).x + find("SettingsContentArea").width - 28)
        }

        function test_device_refresh_fires_every_click_and_takes_no_focus() {
            open_page(1)
            const refreshed = spy("device_refresh_requested", win.devices_controller)
            const button = find("DeviceRefreshButton")
            win.write_for_test("audio_refreshing", true)
            mouseClick(button)
            mouseClick(button)
            compare(refreshed.count, 2)
            compare(button.activeFocus, false)
        }

        function test_account_refresh_is_busy_during_a_sync_and_signed_out() {
            open_page(3)
            const synced = spy("account_sync_requested", win.account_controller)
            const button = find("AccountRefreshButton")
            compare(button.text, "刷新")
            mouseClick(button)
            compare(synced.count, 1)
            win.write_for_test("account_syncing", true)
            compare(button.text, "刷新中…")
            compare(button.enabled, false)
            mouseClick(button)
            compare(synced.count, 1)
            win.write_for_test("account_syncing", false)
            win.write_for_test("google_sign_in_pending", true)
            compare(button.text, "刷新中…")
            compare(button.enabled, false)
            win.write_for_test("google_sign_in_pending", false)
            win.write_for_test("signed_in", false)
            compare(button.text, "刷新")
            compare(button.enabled, false)
            compare(button.opacity, 0.45)
        }

        function test_theme_switch_recolours_the_frame() {
            const panel = find("settings_panel")
            compare(panel.color, Qt.color("#ffffff"))
            Theme.dark_mode = true
            compare(panel.color, Qt.color("#2a2a2a"))
            compare(find("settings_navigation").color, Qt.color("#101010"))
        }
    }
}
