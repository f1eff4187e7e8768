import QtQuick
import QtTest
import Vokari.Ui
import "../ui-support/Layout.js" as Layout

// The wizard's geometry on the real window: sidebar and rail, page column and its stacking, the
// footer, the overflow rule and its own scroll bar.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        WizardWindow {}
    }

    TestCase {
        id: test
        name: "WizardLayout"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            waitForRendering(win.contentItem)
        }
        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
        }

        function wizard() { return findChild(win.contentItem, "SetupWizard") }
        function find(name) { return findChild(win.contentItem, name) }
        function at(item) { return item.mapToItem(null, 0, 0) }
        function in_column(item) { return item.mapToItem(find("page_column"), 0, 0) }
        function resize(w, h) {
            win.width = w
            win.height = h
            tryCompare(wizard(), "width", w)
            tryCompare(wizard(), "height", h)
            settle()
        }
        // The column lays itself out before the next frame; blocks that left go with the events.
        function settle() {
            wait(0)
            tryVerify(() => !isPolishScheduled(find("page_column")))
        }
        function go(step) {
            win.write_for_test("onboarding_step", step)
            settle()
        }

        // The wizard takes the keyboard as it opens, on the step's main control (Continue, or the
        // install while the cable is missing): Tab walks its controls in reading order from there
        // and wraps, Shift+Tab walks them the other way.
        function test_tab_walks_the_wizard_controls_data() {
            return [
                { tag: "welcome", step: 0, order: ["PrimaryActionButton"] },
                { tag: "permissions", step: 1, order: ["action_button", "WizardBackButton", "PrimaryActionButton"] },
                { tag: "devices", step: 2, order: ["WizardBackButton", "PrimaryActionButton"] },
                { tag: "cable missing", step: 2, windows: true, missing: true,
                  order: ["install_button", "guide_button", "WizardBackButton", "WizardLaterButton"], main: "install_button" },
                { tag: "meeting app", step: 3, order: ["copy_button", "copy_button", "WizardBackButton", "PrimaryActionButton"] },
            ]
        }
        function test_tab_walks_the_wizard_controls(data) {
            win.write_for_test("windows_platform", !!data.windows)
            win.write_for_test("virtual_cable_missing", !!data.missing)
            go(data.step)
            win.requestActivate()
            tryVerify(() => win.active)
            const page = wizard().dialog_popup.contentItem
            const in_page = (item) => {
                for (let at = item; at; at = at.parent) {
                    if (at === page)
                        return true
                }
                return false
            }
            const walk = (key, modifiers, count) => {
                const names = []
                for (let i = 0; i < count; ++i) {
                    keyClick(key, modifiers)
                    verify(in_page(win.activeFocusItem), String(win.activeFocusItem))
                    names.push(win.activeFocusItem.objectName)
                }
                return names
            }
            const n = data.order.length
            const main = data.order.indexOf(data.main || "PrimaryActionButton")
            tryVerify(() => win.activeFocusItem && win.activeFocusItem.objectName === data.order[main])
            const forwards = [], backwards = []
            for (let i = 1; i <= n; ++i) {
                forwards.push(data.order[(main + i) % n])
                backwards.push(data.order[(main - i + n * 2) % n])
            }
            compare(walk(Qt.Key_Tab, Qt.NoModifier, n), forwards)
            compare(walk(Qt.Key_Backtab, Qt.ShiftModifier, n), backwards)
        }

        // The cable step opens on its install while the cable is missing (Continue is disabled),
        // and a dialog opened over the wizard hands the keyboard back to the control that opened it.
        function test_a_dialog_over_it_hands_the_keyboard_back() {
            win.write_for_test("windows_platform", true)
            win.write_for_test("virtual_cable_missing", true)
            go(2)
            win.requestActivate()
            tryVerify(() => win.active)
            tryVerify(() => win.activeFocusItem && win.activeFocusItem.objectName === "install_button")
            const install = win.activeFocusItem
            keyClick(Qt.Key_Tab)
            compare(win.activeFocusItem.objectName, "guide_button")
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            compare(win.activeFocusItem, install)
            keyClick(Qt.Key_Space)
            verify(win.devices.driver_install_dialog_open)
            verify(!install.activeFocus)
            // Escape leaves the prompt up; "Later", reached by Tab, closes it.
            keyClick(Qt.Key_Escape)
            verify(win.devices.driver_install_dialog_open)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            verify(!win.devices.driver_install_dialog_open)
            wait(0)
            compare(win.activeFocusItem, install)
            // The install done, Continue is the step's main button again.
            win.write_for_test("virtual_cable_missing", false)
            tryVerify(() => win.activeFocusItem && win.activeFocusItem.objectName === "PrimaryActionButton")
        }

        function test_sidebar_brand_and_rail_rows() {
            compare(find("sidebar").width, 252)
            compare(at(find("brand_logo")), Qt.point(20, 50))
            compare(find("brand_logo").width, 24)
            compare(at(find("brand_name")), Qt.point(54, 50))
            compare(find("brand_name").text, "Vokari")
            for (let i = 0; i < 4; ++i) {
                const row = find("StepRailItem" + i)
                compare(at(row), Qt.point(10, 90 + 40 * i))
                compare(row.width, 232)
                compare(row.height, 40)
                compare(at(findChild(row, "badge")), Qt.point(20, 99 + 40 * i))
            }
        }

        function test_rail_marks_passed_current_and_upcoming_data() {
            return [
                // Numbered as the welcome page lists the setup: the welcome row holds a dot.
                { tag: "welcome", step: 0, marks: ["dot", "1", "2", "3"], current: 0 },
                { tag: "permissions", step: 1, marks: ["check", "1", "2", "3"], current: 1 },
                { tag: "cable step", step: 2, marks: ["check", "check", "2", "3"], current: 2 },
                { tag: "beyond the last", step: 7, marks: ["check", "check", "check", "check"], current: -1 },
            ]
        }
        function test_rail_marks_passed_current_and_upcoming(data) {
            go(data.step)
            for (let dark of [false, true]) {
                Theme.dark_mode = dark
                for (let i = 0; i < 4; ++i) {
                    const row = find("StepRailItem" + i)
                    const check = findChild(row, "StepBadgeCheck")
                    const number = findChild(row, "StepBadgeNumber")
                    const badge = findChild(row, "badge")
                    const name = findChild(row, "name")
                    const dot = findChild(row, "StepBadgeDot")
                    compare(dot.visible, data.marks[i] === "dot")
                    if (data.marks[i] === "dot") {
                        verify(!check && !number)
                        const current = i === data.current
                        compare(dot.color, current ? Qt.color(dark ? "#1F1F1F" : "#FAFAFA") : Qt.color(dark ? "#A1A1A1" : "#6B6B6B"))
                        compare(dot.x + dot.width / 2, 11)
                        compare(dot.y + dot.height / 2, 11)
                    } else if (data.marks[i] === "check") {
                        verify(check && !number)
                        compare(check.stroke_color, dark ? Qt.color("#3EC46D") : Qt.color("#17A34A"))
                        compare(badge.color, dark ? Qt.rgba(0x3E / 255, 0xC4 / 255, 0x6D / 255, 0x1F / 255)
                                                  : Qt.rgba(0x17 / 255, 0xA3 / 255, 0x4A / 255, 0x1F / 255))
                        compare(badge.border.width, 0)
                    } else {
                        verify(number && !check)
                        compare(number.text, data.marks[i])
                        const current = i === data.current
                        compare(number.color, current ? Qt.color(dark ? "#1F1F1F" : "#FAFAFA") : Qt.color(dark ? "#A1A1A1" : "#6B6B6B"))
                        compare(badge.border.width, current ? 0 : 1)
                        if (!current) {
                            // An upcoming step's circle shows by its edge: 3:1 against what it
                            // encloses, and in the dark theme against the rail as well.
                            verify(Layout.contrast(badge.border.color, badge.color) >= 3, "edge on fill " + badge.border.color)
                            if (dark)
                                verify(Layout.contrast(badge.border.color, find("sidebar").color) >= 3, "edge on rail " + badge.border.color)
                        }
                    }
                    compare(name.font.weight, i === data.current ? 500 : 400)
                }
            }
        }

        function test_page_column_width_and_centring_data() {
            return [
                { tag: "wide", window: 1152, column: 600, column_x: 150 },
                { tag: "narrow", window: 672, column: 420, column_x: 0 },
            ]
        }
        function test_page_column_width_and_centring(data) {
            resize(data.window, 900)
            go(1)
            const w = wizard()
            compare(w.content_width, data.window - 252)
            compare(find("page_column").width, data.column)
            const title = find("step_title")
            compare(at(title).x, 252 + data.column_x + 32)
            compare(title.width, data.column - 64)
            const block = find("MicPermissionStep")
            compare(at(block).x, 252 + data.column_x + 32)
            compare(block.width, data.column - 64)
        }

        function test_title_type_is_fixed() {
            resize(1000, 720)
            win.write_for_test("english_ui", true)
            win.write_for_test("virtual_cable_missing", true)
            go(2)
            const title = find("step_title")
            compare(title.font_size, 32)
            compare(title.font_weight, 600)
            compare(title.line_height, 38.4)
            // "Install two virtual audio devices" wraps in a 484 px column: whole lines of 38.4 px.
            const lines = title.height / 38.4
            verify(lines >= 2)
            fuzzyCompare(lines, Math.round(lines), 1e-6)
        }

        function test_blocks_stack_without_gaps_of_their_own_data() {
            return [
                { tag: "welcome", step: 0, windows: false, missing: false,
                  blocks: ["WizardLogo", "spacer:30", "step_title", "title_gap", "step_description", "description_gap",
                           "ManagedServiceNotice", "spacer:16", "SetupStepList"] },
                // Settings of an earlier run set aside: said first, before the welcome's notes.
                { tag: "welcome, settings reset", step: 0, windows: false, missing: false,
                  notice: "设置文件无法读取，已改用默认设置；原文件保存为 settings.toml.bad：invalid type",
                  blocks: ["WizardLogo", "spacer:30", "step_title", "title_gap", "step_description", "description_gap",
                           "settings_file_notice", "ManagedServiceNotice", "spacer:16", "SetupStepList"] },
                { tag: "permissions, settings reset", step: 1, windows: false, missing: false, notice: "设置文件无法读取",
                  blocks: ["step_title", "title_gap", "step_description", "description_gap", "MicPermissionStep",
                           "spacer:16", "PermissionNote"] },
                { tag: "permissions", step: 1, windows: false, missing: false,
                  blocks: ["step_title", "title_gap", "step_description", "description_gap", "MicPermissionStep",
                           "spacer:16", "PermissionNote"] },
                { tag: "cable step, both flags", step: 2, windows: true, missing: true,
                  blocks: ["step_title", "title_gap", "step_description", "description_gap", "MeetingMicStep",
                           "DriverInstallButton", "spacer:16", "HifiCableOffer", "spacer:16", "DriverInstallNote"] },
                // The offer's paragraph never sits on the card above it.
                { tag: "cable step on Windows, devices present", step: 2, windows: true, missing: false,
                  blocks: ["step_title", "title_gap", "step_description", "description_gap", "MeetingMicStep",
                           "spacer:16", "HifiCableOffer", "spacer:16", "DriverInstallNote"] },
                { tag: "devices present", step: 2, windows: false, missing: false,
                  blocks: ["step_title", "title_gap", "step_description", "description_gap", "MeetingMicStep",
                           "spacer:16", "DriverInstallNote"] },
                { tag: "meeting app", step: 3, windows: false, missing: false,
                  blocks: ["step_title", "title_gap", "step_description", "description_gap", "SpeakRouteHeading",
                           "spacer:8", "SpeakRouteCard", "spacer:18", "ListenRouteHeading", "spacer:8", "ListenRouteCard",
                           "spacer:24", "MeetingAppDeviceTable"] },
                { tag: "no such step", step: 9, windows: false, missing: false,
                  blocks: ["step_title", "title_gap", "step_description", "description_gap"] },
            ]
        }
        function test_blocks_stack_without_gaps_of_their_own(data) {
            resize(1100, 2000)
            win.write_for_test("windows_platform", data.windows)
            win.write_for_test("virtual_cable_missing", data.missing)
            win.write_for_test("settings_file_notice", data.notice !== undefined ? data.notice : "")
            go(data.step)
            const column = find("page_column")
            // Every visible block of the column, top down.
            const shown = []
            for (let i = 0; i < column.children.length; ++i) {
                const slot = column.children[i]
                if (!slot.visible)
                    continue
                shown.push(slot.item !== undefined ? slot.item : slot)
            }
            compare(shown.length, data.blocks.length)
            let y = 88
            for (let i = 0; i < shown.length; ++i) {
                const block = shown[i]
                const expected = data.blocks[i]
                if (expected.startsWith("spacer:")) {
                    compare(block.objectName, "WizardPageSpacer")
                    compare(block.height, Number(expected.slice(7)))
                } else {
                    compare(block.objectName, expected)
                }
                compare(in_column(block).y, y)
                y += block.height
            }
            compare(column.implicitHeight, y + 24)
            compare(find("step_title").text === "", data.step === 9)
            if (data.step === 0)
                compare(in_column(find("step_title")).y, 190)
        }

        // The user learns the settings were reset before redoing them: in red, on the welcome step.
        function test_settings_file_notice_is_said_in_red_on_the_welcome_step() {
            const said = "设置文件无法读取，已改用默认设置；原文件保存为 settings.toml.bad：invalid type"
            win.write_for_test("settings_file_notice", said)
            go(0)
            const sentence = findChild(find("SettingsFileNotice"), "sentence")
            compare(sentence.text, said)
            compare(sentence.color, Theme.danger)
            verify(sentence.height > 0)
            win.write_for_test("settings_file_notice", "")
            settle()
            verify(!find("settings_file_notice"))
        }

        function test_fixed_block_heights() {
            go(0)
            compare(find("WizardLogo").height, 72)
            compare(find("WizardLogo").x, 32)
            compare(find("SetupStepList").height, 158)
            win.write_for_test("virtual_cable_missing", true)
            go(2)
            compare(find("DriverInstallButton").height, 55)
            go(3)
            compare(find("SpeakRouteHeading").height, 18)
            compare(find("MeetingAppDeviceTable").height, 106)
        }

        function test_footer_sits_under_a_one_pixel_divider() {
            resize(900, 600)
            go(1)
            compare(at(find("footer_divider")).y, 528)
            compare(find("footer_divider").height, 1)
            compare(at(find("footer")).y, 529)
            compare(find("footer").height, 71)
            compare(find("footer").width, 648)
            compare(at(find("PrimaryActionButton")).y, 545)
            compare(at(find("WizardBackButton")), Qt.point(252 + 32, 545))
            compare(find("page_scroll_area").height, 528)
        }

        function test_overflow_narrows_the_page_on_windows_only_data() {
            return [
                { tag: "windows", windows: true },
                { tag: "elsewhere", windows: false },
            ]
        }
        function test_overflow_narrows_the_page_on_windows_only(data) {
            win.write_for_test("windows_platform", data.windows)
            go(0)
            const w = wizard()
            resize(1100, 2000)
            verify(!w.page_overflows)
            compare(w.content_width, 848)
            compare(find("SetupWizardScrollBar"), null)
            resize(1100, 400)
            verify(w.page_overflows)
            compare(w.content_width, data.windows ? 833 : 848)
            const bar = find("SetupWizardScrollBar")
            compare(bar !== null, data.windows)
            if (bar) {
                compare(bar.x, 848 - 15)
                compare(bar.height, 400 - 72)
            }
            // A step whose page fits takes the bar away again.
            resize(1100, 2000)
            compare(find("SetupWizardScrollBar"), null)
        }

        function test_content_exactly_as_tall_as_the_page_does_not_overflow() {
            go(1)
            const w = wizard()
            // Window heights are whole pixels: the page just tall enough, then just too short.
            const natural = w.page_natural_height
            resize(1100, Math.ceil(natural) + 72)
            verify(w.page_height >= natural && w.page_height < natural + 1)
            verify(!w.page_overflows)
            resize(1100, Math.ceil(natural) + 71)
            verify(w.page_overflows)
        }

        function test_a_new_step_starts_at_the_top() {
            resize(1100, 400)
            go(3)
            const view = find("page_scroll_area")
            verify(view.contentHeight > view.height)
            mouseWheel(view, 100, 100, 0, -360)
            verify(view.contentY > 0)
            go(2)
            compare(view.contentY, 0)
        }
    }
}
