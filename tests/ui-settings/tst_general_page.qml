import QtQuick
import QtTest
import Vokari.Ui

// The general page on the real window: the row heights, the language and theme switches, running
// the onboarding again, the about line, and the page's scroll frame and overflow flags.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        SettingsTestWindow { Component.onCompleted: write_for_test("settings_page", WindowEnums.GeneralPage) }
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        id: test
        name: "GeneralPage"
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
        function page() { return find("GeneralSettingsPage") }

        function test_rows_take_their_height_from_the_description() {
            for (const name of ["LanguageRow", "ThemeRow", "OnboardingRow"]) {
                const row = find(name)
                const d = findChild(row, "row_description").preferred_height
                compare(row.height, Math.max(23 + d, row.control_height) + 25, name)
                compare(row.x, 28)
                compare(row.width, page().viewport_width - 56)
            }
            const attribution = find("AttributionRow")
            compare(attribution.height, findChild(attribution, "info_description").preferred_height + 47 + 1)
            const product = find("ProductRow")
            compare(product.height, findChild(product, "info_description").preferred_height + 47)
            compare(findChild(product, "divider").visible, false)
        }

        function test_the_language_switch_writes_and_fires_only_on_a_change() {
            const fired = spy("ui_language_requested", win.account_controller)
            const sw = find("LanguageSwitch")
            mouseClick(findChild(sw, "off_segment"))
            compare(fired.count, 0)
            mouseClick(findChild(sw, "on_segment"))
            compare(win.shell.english_ui, true)
            compare(fired.count, 1)
            compare(fired.signalArguments[0][0], true)
            compare(findChild(sw, "on_segment").chosen, true)
            // Labels of the language switch stay; the theme labels follow the language.
            compare(sw.off_label, "简体中文")
            compare(find("ThemeSwitch").off_label, "Light")
            // The application's own change moves the switch without firing.
            win.write_for_test("english_ui", false)
            compare(findChild(sw, "off_segment").chosen, true)
            compare(fired.count, 1)
        }

        function test_the_theme_switch_sets_the_theme_before_saving() {
            let dark_when_saved = null
            win.settings_controller.appearance_save_requested.connect((dark) => { dark_when_saved = Theme.dark_mode })
            const saved = spy("appearance_save_requested", win.settings_controller)
            mouseClick(findChild(find("ThemeSwitch"), "on_segment"))
            compare(saved.count, 1)
            compare(dark_when_saved, true)
            mouseClick(findChild(find("ThemeSwitch"), "on_segment"))
            compare(saved.count, 1)
        }

        function test_start_runs_the_onboarding_again_without_taking_focus() {
            win.write_for_test("onboarding_step", 3)
            const button = find("OnboardingStartButton")
            const row = find("OnboardingRow")
            compare(button.height, 30)
            compare(button.x + button.width, row.control_width)
            mouseClick(button)
            compare(win.settings.settings_visible, false)
            compare(win.setup.onboarding_step, 0)
            compare(win.setup.first_run_wizard_open, true)
        }

        function test_start_by_keyboard_and_its_focus_flag() {
            const button = find("OnboardingStartButton")
            button.forceActiveFocus(Qt.TabFocusReason)
            compare(page().start_button_focused, true)
            keyClick(Qt.Key_A)
            compare(win.settings.settings_visible, true)
            keyClick(Qt.Key_Return)
            compare(win.settings.settings_visible, false)
            compare(win.setup.first_run_wizard_open, true)
        }

        function test_the_about_line_data() {
            return [
                { tag: "zh", english: false, line: "版本 1.2.3 (45) · 设置文件 /x/settings.toml" },
                { tag: "en", english: true, line: "Version 1.2.3 (45) · Settings file /x/settings.toml" },
                { tag: "empty", english: false, version: "", path: "", line: "版本  · 设置文件 " }
            ]
        }
        function test_the_about_line(data) {
            win.write_for_test("app_version", data.version ?? "1.2.3 (45)")
            win.write_for_test("settings_path_text", data.path ?? "/x/settings.toml")
            win.write_for_test("english_ui", data.english)
            compare(findChild(find("ProductRow"), "info_description").text, data.line)
            compare(findChild(find("AttributionRow"), "info_title").text, "IP Geolocation by DB-IP")
        }

        function test_overflow_flags_and_the_windows_scroll_bar() {
            win.write_for_test("windows_platform", true)
            win.write_for_test("settings_page", 1)
            wait(0)
            win.write_for_test("settings_page", 2)
            wait(0)
            // Fits: no flags, no bar, full width.
            compare(page().content_overflows, false)
            compare(page().slot_overflows, false)
            compare(findChild(page(), "settings_page_scroll_bar").active, false)
            const full = page().viewport_width
            // A short window makes the content taller than the page.
            win.minimumHeight = 0
            win.height = 420
            tryCompare(page(), "content_overflows", true)
            tryCompare(page(), "slot_overflows", true)
            compare(findChild(page(), "settings_page_scroll_bar").active, true)
            compare(page().viewport_width, full - 15)
            compare(findChild(page(), "standard_vertical_bar").visible, false)
            win.height = 800
            tryCompare(page(), "content_overflows", false)
            tryCompare(page(), "slot_overflows", false)
        }

        function test_a_new_page_starts_at_the_top() {
            win.minimumHeight = 0
            win.height = 420
            tryCompare(page(), "content_overflows", true)
            findChild(page(), "settings_page_viewport").contentY = 40
            win.write_for_test("settings_page", 0)
            wait(0)
            win.write_for_test("settings_page", 2)
            wait(0)
            compare(findChild(page(), "settings_page_viewport").contentY, 0)
        }
    }
}
