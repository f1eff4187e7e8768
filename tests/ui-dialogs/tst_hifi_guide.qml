import QtQuick
import QtTest
import Vokari.Ui

// The Hi-Fi Cable guide on the real window: the step it opens on, the step table of its buttons,
// its focus ring, the detection line's states, and the two ways out (Done, or skip, close and
// Escape, which record the dismissal).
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
                write_for_test("windows_platform", true)
            }
        }
    }

    TestCase {
        name: "HifiCableGuide"
        when: windowShown

        property var win: null
        property int dismissed: 0
        property int refreshes: 0
        // Changes of the refresh waiting for its answer; the window starts with none waiting.
        property int awaited_changes: 0
        property int downloads: 0
        property int starts: 0

        function init() {
            dismissed = 0
            refreshes = 0
            awaited_changes = 0
            downloads = 0
            starts = 0
            win = createTemporaryObject(window_component, scene)
            win.wizard_controller.hifi_recommendation_dismissed.connect(() => dismissed++)
            win.devices_controller.device_refresh_requested.connect(() => refreshes++)
            win.devices_controller.audio_refresh_requested_changed.connect(() => awaited_changes++)
            win.wizard_controller.asio_bridge_download_requested.connect(() => downloads++)
            win.session_controller.start_requested.connect(() => starts++)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
        }
        function cleanup() { Theme.dark_mode = false }
        function guide() { return findChild(win.contentItem, "HifiCableGuide") }
        // The guide stands in a popup: its parts are found under the popup's content.
        function part(name) { return findChild(guide().dialog_popup.contentItem, name) }
        function focused() { return win.activeFocusItem ? win.activeFocusItem.objectName : "" }
        function open(absent) {
            win.write_for_test("hifi_cable_absent", absent)
            win.wizard_controller.open_hifi_guide(WindowEnums.SuggestionEntry)
            verify(guide())
        }

        function test_steps_data() {
            return [
                { tag: "cable absent opens on download", absent: true, step: 0, next: "下一步",
                  action: "打开官方下载页面", back: false, ring: ["next_button", "skip_button", "step_action_button", "close_button"] },
                { tag: "cable present opens on install", absent: false, step: 1, next: "完成",
                  action: "重新检测已安装设备", back: true,
                  ring: ["next_button", "skip_button", "step_action_button", "back_button", "close_button"] },
            ]
        }
        function test_steps(data) {
            open(data.absent)
            compare(win.setup.hifi_guide_step, data.step)
            compare(part("next_button").text, data.next)
            compare(part("step_action_button").text, data.action)
            compare(part("back_button").visible, data.back)
            compare(part("route_note").visible, data.step === 1)
            // Tab walks the guide's own ring and wraps; Shift+Tab goes back.
            for (let i = 0; i < data.ring.length; ++i) {
                compare(focused(), data.ring[i])
                keyClick(Qt.Key_Tab)
            }
            compare(focused(), data.ring[0])
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            compare(focused(), data.ring[data.ring.length - 1])
            // Control+Return acts neither on the focused button nor as the start shortcut.
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            verify(guide())
            compare(win.setup.hifi_guide_step, data.step)
            compare(starts, 0)
        }

        // The picture of the vendor's page follows the theme: dark in the dark theme, so that it does
        // not glare on the dark guide, with its text still readable on it.
        function test_the_picture_follows_the_theme_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_the_picture_follows_the_theme(data) {
            Theme.dark_mode = data.dark
            open(true)
            const picture = part("illustration")
            const sheet = findChild(picture, "illustration_sheet")
            verify(sheet)
            if (data.dark) {
                verify(sheet.color.hslLightness < 0.25, sheet.color)
                verify(picture.heading_colour.hslLightness > 0.8)
            } else {
                verify(sheet.color.hslLightness > 0.9, sheet.color)
                verify(picture.heading_colour.hslLightness < 0.2)
            }
        }

        // Each opening starts where the cable's presence says, whatever step the last one ended on.
        function test_reopening_starts_where_the_cable_stands() {
            open(true)
            part("next_button").clicked()
            compare(win.setup.hifi_guide_step, 1)
            win.write_for_test("hifi_guide_open", false)
            tryVerify(() => !guide())
            open(true)
            compare(win.setup.hifi_guide_step, 0)
            compare(part("back_button").visible, false)
            compare(focused(), "next_button")
            win.write_for_test("hifi_guide_open", false)
            tryVerify(() => !guide())
            open(false)
            compare(win.setup.hifi_guide_step, 1)
            compare(part("back_button").visible, true)
        }

        function test_next_back_and_done() {
            open(true)
            part("step_action_button").clicked()
            compare(downloads, 1)
            part("next_button").clicked()
            compare(win.setup.hifi_guide_step, 1)
            compare(focused(), "next_button")
            part("back_button").clicked()
            compare(win.setup.hifi_guide_step, 0)
            part("step_tab_1").clicked()
            compare(win.setup.hifi_guide_step, 1)
            // The window writing a step past the last shows the last.
            win.write_for_test("hifi_guide_step", 5)
            compare(part("next_button").text, "完成")
            part("next_button").clicked()
            verify(!guide())
            compare(dismissed, 0)
        }

        // A step changed with the mouse hands the focus on without turning the rings on; a key
        // then shows the ring where the focus is.
        function test_a_clicked_step_shows_no_ring_until_a_key() {
            open(true)
            tryVerify(() => focused() === "next_button")
            keyClick(Qt.Key_Tab)
            compare(focused(), "skip_button")
            mouseClick(win.contentItem, 5, 5)
            verify(!FocusRings.keyboard)
            part("next_button").clicked()
            compare(win.setup.hifi_guide_step, 1)
            compare(focused(), "next_button")
            verify(!FocusRings.keyboard)
            verify(!findChild(part("next_button"), "focus_ring").visible)
            keyClick(Qt.Key_Shift)
            verify(findChild(part("next_button"), "focus_ring").visible)
        }

        function test_ways_out_that_dismiss_data() {
            return [
                { tag: "skip", act: () => part("skip_button").clicked() },
                { tag: "close button", act: () => part("close_button").clicked() },
                { tag: "escape", act: () => keyClick(Qt.Key_Escape) },
            ]
        }
        function test_ways_out_that_dismiss(data) {
            open(false)
            data.act()
            verify(!guide())
            compare(win.setup.hifi_guide_open, false)
            compare(dismissed, 1)
        }

        function test_skip_takes_only_its_label_data() {
            return [
                { tag: "Chinese", english: false, text: "暂时跳过" },
                { tag: "English", english: true, text: "Skip for now" },
            ]
        }
        // A click in the empty middle of the footer does not skip (and so dismiss) the guide.
        function test_skip_takes_only_its_label(data) {
            win.write_for_test("english_ui", data.english)
            open(false)
            const skip = part("skip_button")
            const footer = part("footer")
            compare(skip.text, data.text)
            tryVerify(() => footer.width > 400)
            verify(skip.width >= 80)
            verify(skip.width <= Math.max(80, findChild(skip, "label").implicitWidth + 32 + 1))
            const next = part("next_button")
            compare(next.x + next.width, footer.width)
            mouseClick(footer, (skip.width + next.x) / 2, footer.height / 2)
            verify(guide())
            compare(dismissed, 0)
        }

        function test_detection_states() {
            open(true)
            part("next_button").clicked()
            const line = part("detection_status_line")
            win.write_for_test("hifi_cable_detail_text", "Hi-Fi Cable 未安装")
            compare(line.visible, true)
            compare(line.text, "Hi-Fi Cable 未安装")
            part("step_action_button").clicked()
            compare(refreshes, 1)
            compare(awaited_changes, 1)
            // While the refresh runs: the running text, the busy rules, no second start.
            win.write_for_test("audio_refreshing", true)
            compare(line.text, "正在检测已安装设备…")
            compare(part("step_action_button").text, "检测中…")
            compare(part("step_action_button").enabled, false)
            compare(part("next_button").enabled, false)
            win.start_cable_detection()
            compare(refreshes, 1)
            // Finished: the refresh's own text, green once the cable is ready.
            win.write_for_test("audio_refreshing", false)
            win.write_for_test("audio_refresh_text", "已检测到 Hi-Fi Cable")
            win.write_for_test("hifi_cable_ready", true)
            compare(line.text, "已检测到 Hi-Fi Cable")
            compare(line.color, Theme.success_text)
            // A status text brings up the sound settings button and a sixth ring stop.
            win.write_for_test("audio_status_text", "无法打开浏览器")
            verify(part("audio_status_line").visible)
            verify(part("sound_settings_button").visible)
            compare(guide().focus_stop_count, 6)
            // Back on the download step the detection line goes, the status line stays.
            part("back_button").clicked()
            verify(!line.visible)
            verify(part("audio_status_line").visible)
        }

        // The install step keeps its order when a status line and its button come and go: the
        // heading, the instructions, the note, the action, the sound settings, none over another.
        function test_the_install_step_keeps_its_layout_with_a_status_line_data() {
            return [{ tag: "wide", w: 1280, h: 880, english: false }, { tag: "narrow, English", w: 980, h: 760, english: true },
                    { tag: "short, English", w: 980, h: 500, english: true }]
        }
        function test_the_install_step_keeps_its_layout_with_a_status_line(data) {
            failOnWarning(/Polish loop/)
            win.width = data.w
            win.height = data.h
            win.write_for_test("english_ui", data.english)
            open(true)
            part("next_button").clicked()
            compare(win.setup.hifi_guide_step, 1)
            win.write_for_test("audio_refresh_text", "Detection failed: the sound server could not be reached")
            for (const status of ["", "Couldn't complete setup. Close any apps using Hi-Fi Cable and try again, or use manual settings.", ""]) {
                win.write_for_test("audio_status_text", status)
                const order = ["step_heading", "step_body", "route_note", "step_action_button"]
                if (status !== "")
                    order.push("sound_settings_button")
                function laid_out() {
                    let bottom = -1
                    for (const name of order) {
                        const item = part(name)
                        if (!item || !item.visible || item.height <= 0)
                            return false
                        const y = item.mapToItem(null, 0, 0).y
                        if (y < bottom)
                            return false
                        bottom = y + item.height
                    }
                    return true
                }
                tryVerify(laid_out, 3000, status)
                compare(part("sound_settings_button").visible, status !== "")
            }
        }

        function test_the_body_scrolls_with_the_windows_bar_when_it_overflows() {
            win.minimumHeight = 100
            win.height = 600
            tryCompare(win, "height", 600)
            open(true)
            const view = part("body_view")
            tryVerify(() => view.contentHeight > view.height)
            tryVerify(() => part("page_scroll_bar").visible)
            tryCompare(part("card"), "height", 552)
        }

        // Both are popups of the window's overlay, drawn in the layers' order whichever opened
        // first. The update dialog opened over the guide takes the keyboard, and Escape stands
        // aside for it while the guide is open.
        function test_the_update_dialog_stands_above_the_guide_data() {
            return [ { tag: "guide first", guide_first: true }, { tag: "update first", guide_first: false } ]
        }
        function test_the_update_dialog_stands_above_the_guide(data) {
            win.write_for_test("update_required", false)
            if (data.guide_first)
                open(false)
            win.write_for_test("update_available", true)
            if (!data.guide_first)
                open(false)
            const update_item = findChild(win.contentItem, "ClientUpdateDialog").dialog_popup.contentItem.parent
            const guide_item = guide().dialog_popup.contentItem.parent
            verify(update_item.parent === guide_item.parent)
            verify(update_item.z > guide_item.z)
            if (!data.guide_first)
                return
            compare(focused(), "download_button")
            // Escape closes the topmost, the update offer; the guide beneath stays.
            keyClick(Qt.Key_Escape)
            verify(!win.dialogs.update_available)
            verify(guide())
        }

        // The guide remembers where it was opened from and grows out of the place that control
        // published; from the start-up switch, which has no control, it simply appears.
        function test_the_card_grows_out_of_the_control_it_was_opened_from_data() {
            return [
                { tag: "audio settings", entry: WindowEnums.AudioSettingsEntry, place: [40, 300, 120, 30], grows: true },
                { tag: "wizard", entry: WindowEnums.WizardEntry, place: [500, 420, 240, 36], grows: true },
                { tag: "start-up switch", entry: WindowEnums.StartupEntry, place: null, grows: false },
            ]
        }
        function test_the_card_grows_out_of_the_control_it_was_opened_from(data) {
            if (data.place)
                win.wizard_controller.publish_highlight_target(data.entry, ...data.place)
            win.write_for_test("hifi_cable_absent", true)
            win.wizard_controller.open_hifi_guide(data.entry)
            verify(guide())
            compare(win.setup.hifi_guide_entry, data.entry)
            compare(guide().grows_from_opener, data.grows)
            const growth = findChild(guide(), "growth")
            if (data.grows) {
                const o = guide().opener
                compare([o.x, o.y, o.width, o.height], data.place)
            }
            tryCompare(guide(), "growths", data.grows ? 1 : 0)
            tryVerify(() => !growth.running)
            const card = part("card")
            compare(card.transform[0].xScale, 1)
            compare(card.transform[1].x, 0)
            // Each control keeps its own row; the others stay as they were.
            const other = data.entry === WindowEnums.WizardEntry ? WindowEnums.AudioSettingsEntry : WindowEnums.WizardEntry
            compare(win.setup.highlight_target_width[other], 0)
        }

        function test_not_opened_off_windows() {
            win.write_for_test("windows_platform", false)
            win.wizard_controller.open_hifi_guide(WindowEnums.SuggestionEntry)
            verify(!guide())
            compare(win.setup.hifi_guide_open, false)
        }
    }
}
