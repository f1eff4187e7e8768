import QtQuick
import QtTest
import Vokari.Ui
import "../ui-support/Layout.js" as Layout

// The virtual-cable blocks of the audio page on Windows: the VB-CABLE card and the Hi-Fi Cable
// section by the state the application publishes, the re-detect and test buttons, the switch to
// the meeting bus, the refresh report and the driver install row.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        SettingsTestWindow {
            // The window's first states, set through the tests' seam.
            Component.onCompleted: {
                write_for_test("settings_page", WindowEnums.AudioDevicesPage)
                write_for_test("windows_platform", true)
            }
        }
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        id: test
        name: "CableBlocks"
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
        function page() { return find("AudioSettingsPage") }
        function spy(signal_name) {
            return createTemporaryObject(spy_component, scene, { target: win, signalName: signal_name })
        }
        // Scrolls the page so that `item` is in view, for pointer clicks on it.
        function show(item) {
            const viewport = findChild(page(), "settings_page_viewport")
            Layout.laid_out(this, item)
            const top = viewport.mapToItem(win.contentItem, 0, 0).y
            const at = item.mapToItem(win.contentItem, 0, 0).y
            const most = Math.max(0, viewport.contentHeight - viewport.height)
            viewport.contentY = Math.max(0, Math.min(viewport.contentY + at - top - 40, most))
            return Layout.laid_out(this, item)
        }

        // What the section shows for each published cable state (the texts are the application's).
        function test_hifi_section_by_state_data() {
            return [
                { tag: "not installed", absent: true, ready: false, status: "未安装", detail: "未安装",
                  guide: "安装 Hi-Fi Cable", test_block: false },
                { tag: "not ready", absent: false, ready: false, status: "待就绪",
                  detail: "驱动已注册，端点尚未就绪。请重新检测或重启 Windows；仍可使用系统采集。", guide: "查看配置引导", test_block: false },
                { tag: "restart", absent: false, ready: false, status: "待重启",
                  detail: "已安装，Windows 提示需要重启后才能使用此驱动。请保存工作并重启电脑。", guide: "查看配置引导", test_block: false },
                { tag: "failed", absent: false, ready: false, status: "异常", detail: "需要检查：driver error",
                  guide: "查看配置引导", test_block: false },
                { tag: "ready", absent: false, ready: true, status: "已就绪", detail: "已安装 · 端点就绪",
                  guide: "查看配置引导", test_block: true },
                { tag: "ready en", absent: false, ready: true, status: "Ready", detail: "Installed · endpoints ready",
                  guide: "Setup guide", test_block: true, english: true }
            ]
        }
        function test_hifi_section_by_state(data) {
            win.write_for_test("english_ui", data.english ?? false)
            win.write_for_test("hifi_cable_absent", data.absent)
            win.write_for_test("hifi_cable_ready", data.ready)
            win.write_for_test("hifi_cable_status_text", data.status)
            win.write_for_test("hifi_cable_detail_text", data.detail)
            wait(0)
            const card = find("HifiCableCard")
            compare(card.ready, data.ready)
            compare(findChild(card, "card_status_label").text, data.status)
            compare(Qt.colorEqual(findChild(card, "status_badge").color, data.ready ? Theme.success_tint : Theme.warning_tint), true)
            compare(find("hifi_detail").text, data.detail)
            compare(find("HifiGuideButton").text, data.guide)
            compare(find("HifiCableTestBlock") !== null, data.test_block)
        }

        // The driver card's colour and text come from the same detected state: a driver that
        // needs attention or a restart is never drawn as ready.
        function test_vb_cable_badge_follows_the_driver_state_data() {
            return [
                { tag: "ready", text: "已就绪", ready: true },
                { tag: "attention", text: "异常", ready: false },
                { tag: "restart", text: "待重启", ready: false },
                { tag: "not installed", text: "未安装", ready: false }
            ]
        }
        function test_vb_cable_badge_follows_the_driver_state(data) {
            win.write_for_test("virtual_cable_missing", false)
            win.write_for_test("virtual_driver_status_text", data.text)
            win.write_for_test("virtual_driver_ready", data.ready)
            const card = find("VbCableCard")
            compare(findChild(card, "card_status_label").text, data.text)
            compare(card.ready, data.ready)
            compare(Qt.colorEqual(findChild(card, "card_status_label").color, data.ready ? Theme.success_text : Theme.warning_text), true)
        }

        function test_the_guide_button_opens_the_guide() {
            win.write_for_test("hifi_cable_absent", true)
            mouseClick(show(find("HifiGuideButton")))
            compare(win.setup.hifi_guide_open, true)
        }

        // The guide button keeps its window rectangle in the guide's highlight row of the audio
        // settings, again after the page scrolled it elsewhere, and opens the guide from there.
        function test_the_guide_button_publishes_where_it_stands() {
            const button = find("HifiGuideButton")
            const row = WindowEnums.AudioSettingsEntry
            function published() {
                const at = button.mapToItem(win.contentItem, 0, 0)
                return win.setup.highlight_target_x[row] === at.x && win.setup.highlight_target_y[row] === at.y
                        && win.setup.highlight_target_width[row] === button.width && win.setup.highlight_target_height[row] === 30
            }
            tryVerify(published)
            const before = win.setup.highlight_target_y[row]
            show(button)
            tryVerify(published)
            verify(win.setup.highlight_target_y[row] !== before, "the page scrolled the button")
            compare(win.setup.highlight_target_width[WindowEnums.WizardEntry], 0)
            mouseClick(button)
            compare(win.setup.hifi_guide_open, true)
            compare(win.setup.hifi_guide_entry, WindowEnums.AudioSettingsEntry)
        }

        // The guide button, the guide's opener from entry 2, keeps its 30 px box wherever the page
        // puts it.
        function test_the_guide_button_keeps_its_box() {
            const button = find("HifiGuideButton")
            tryCompare(button, "height", 30)
            show(button)
            compare(button.height, 30)
            verify(button.width > 0)
        }

        function test_detect_again_refreshes_once_and_waits() {
            const refreshed = createTemporaryObject(spy_component, scene, { target: win.devices_controller, signalName: "device_refresh_requested" })
            const awaited = createTemporaryObject(spy_component, scene, { target: win.devices_controller, signalName: "audio_refresh_requested_changed" })
            const button = show(find("CableDetectButton"))
            compare(button.text, "重新检测")
            win.write_for_test("audio_refresh_text", "检测失败: old")
            mouseClick(button)
            compare(refreshed.count, 1)
            // The guide's detection: its outcome will be reported in the refresh line, the old one goes.
            // The window starts with no refresh waiting: one change is the request turned on.
            compare(awaited.count, 1)
            compare(win.devices.audio_refresh_text, "")
            win.write_for_test("audio_refreshing", true)
            compare(button.text, "检测中…")
            compare(button.enabled, false)
            mouseClick(button)
            compare(refreshed.count, 1)
            win.write_for_test("audio_refreshing", false)
            win.write_for_test("start_pending", true)
            compare(button.enabled, false)
            compare(button.text, "重新检测")
            win.write_for_test("start_pending", false)
            win.write_for_test("english_ui", true)
            compare(button.text, "Detect again")
        }

        function test_the_refresh_report_shows_while_there_is_one() {
            const line = find("HifiRefreshStatusLine")
            const section = find("HifiCableSection")
            compare(line.visible, false)
            const short_height = section.implicitHeight
            win.write_for_test("audio_refresh_text", "正在检测虚拟声卡…")
            compare(line.visible, true)
            compare(line.text, "正在检测虚拟声卡…")
            tryCompare(section, "implicitHeight", short_height + line.preferred_height + 10)
            win.write_for_test("audio_refresh_text", "")
            tryCompare(section, "implicitHeight", short_height)
        }

        function test_auto_configure_fires_once_and_its_failure_shows_beneath_it() {
            win.write_for_test("hifi_cable_absent", false)
            const asked = createTemporaryObject(spy_component, scene, { target: win.wizard_controller, signalName: "hifi_setup_requested" })
            const line = find("HifiSetupStatusLine")
            compare(line.visible, false)
            mouseClick(show(find("HifiAutoConfigureButton")))
            compare(asked.count, 1)
            win.write_for_test("audio_status_text", "Hi-Fi Cable 配置失败")
            compare(line.visible, true)
            compare(line.text, "Hi-Fi Cable 配置失败")
            win.write_for_test("audio_status_text", "")
            compare(line.visible, false)
        }

        function test_the_test_block_by_state_data() {
            return [
                { tag: "idle", active: false, venue: false, pending: false, bus: false, label: "会议已停止，检测双线路", enabled: true, use: true },
                { tag: "session", active: true, venue: false, pending: false, bus: false, label: "会议已停止，检测双线路", enabled: false, use: true },
                { tag: "venue", active: false, venue: true, pending: false, bus: true, label: "会议已停止，检测双线路", enabled: false, use: false },
                { tag: "pending", active: false, venue: false, pending: true, bus: false, label: "检测中…", enabled: false, use: true },
                { tag: "pending en", active: false, venue: false, pending: true, bus: false, label: "Testing…", enabled: false, use: true, english: true },
                { tag: "on the bus", active: false, venue: false, pending: false, bus: true, label: "会议已停止，检测双线路", enabled: true, use: false }
            ]
        }
        function test_the_test_block_by_state(data) {
            win.write_for_test("english_ui", data.english ?? false)
            win.write_for_test("hifi_cable_ready", true)
            win.write_for_test("session_active", data.active)
            win.write_for_test("venue_live", data.venue)
            win.write_for_test("start_pending", data.pending)
            win.write_for_test("meeting_bus_selected", data.bus)
            wait(0)
            const test_button = find("CableTestButton")
            compare(test_button.text, data.label)
            compare(test_button.enabled, data.enabled)
            const use = find("UseHifiCableButton")
            compare(use !== null, data.use)
            const block = find("HifiCableTestBlock")
            compare(block.width, find("HifiCableSection").width)
            if (data.use) {
                compare(use.enabled, data.enabled)
                tryVerify(() => Math.abs(test_button.width - (block.width - 8) / 2) <= 0.5)
                verify(Math.abs(use.width - test_button.width) <= 1)
            } else {
                tryCompare(test_button, "width", block.width)
            }
        }

        function test_the_test_and_use_buttons_fire_their_callbacks() {
            win.write_for_test("hifi_cable_ready", true)
            wait(0)
            const checked = createTemporaryObject(spy_component, scene, { target: win.wizard_controller, signalName: "cable_recheck_requested" })
            const used = createTemporaryObject(spy_component, scene, { target: win.devices_controller, signalName: "meeting_bus_source_requested" })
            mouseClick(show(find("CableTestButton")))
            mouseClick(find("UseHifiCableButton"))
            compare(checked.count, 1)
            compare(used.count, 1)
            win.write_for_test("session_active", true)
            mouseClick(find("CableTestButton"))
            compare(checked.count, 1)
        }

        // On Windows the install is offered for a driver that is missing or lacks one of its
        // devices, never for one that waits for a restart or is whole.
        function test_the_install_row_on_windows_by_driver_state_data() {
            return [
                { tag: "not installed", missing: true, incomplete: false, shown: true },
                { tag: "one device missing", missing: false, incomplete: true, shown: true },
                { tag: "waits for a restart", missing: false, incomplete: false, shown: false },
            ]
        }
        function test_the_install_row_on_windows_by_driver_state(data) {
            win.write_for_test("virtual_cable_missing", true)
            win.write_for_test("virtual_driver_missing", data.missing)
            win.write_for_test("virtual_driver_incomplete", data.incomplete)
            wait(0)
            compare(find("SettingsDriverInstallButton") !== null, data.shown)
        }

        function test_the_install_row_on_windows_needs_a_missing_driver() {
            win.write_for_test("virtual_cable_missing", true)
            win.write_for_test("virtual_driver_missing", false)
            wait(0)
            compare(find("SettingsDriverInstallButton"), null)
            win.write_for_test("virtual_driver_missing", true)
            const button = find("SettingsDriverInstallButton")
            verify(button)
            // The installation running changes nothing here.
            win.write_for_test("cable_installing", true)
            compare(button.enabled, true)
            compare(button.text, "安装虚拟声卡")
            win.write_for_test("virtual_cable_missing", false)
            wait(0)
            compare(find("SettingsDriverInstallButton"), null)
        }

        function test_the_detail_note_and_terms_note() {
            compare(find("VirtualDriverDetailNote"), null)
            win.write_for_test("virtual_driver_detail_text", "驱动已注册，端点尚未就绪。请重新检测或重启 Windows；仍可使用系统采集。")
            verify(find("VirtualDriverDetailNote"))
            compare(find("VbAudioTermsNote").text.indexOf("VB-CABLE 与 Hi-Fi Cable"), 0)
            win.write_for_test("english_ui", true)
            compare(find("VbAudioTermsNote").text.indexOf("VB-CABLE and Hi-Fi Cable"), 0)
        }

        // Each note stands 12 px below the card or note above it, never on its divider.
        function test_notes_stand_clear_of_the_card_above() {
            const bottom = item => item.mapToItem(win.contentItem, 0, item.height).y
            const top = item => item.mapToItem(win.contentItem, 0, 0).y
            // The column places its blocks when it is next laid out.
            const gap = (upper, lower) => {
                tryVerify(() => find(upper) && find(lower) && Math.abs(top(find(lower)) - bottom(find(upper)) - 12) < 0.01,
                          5000, lower + " under " + upper)
            }
            win.write_for_test("virtual_driver_detail_text", "驱动已注册，端点尚未就绪。请重新检测或重启 Windows；仍可使用系统采集。")
            gap("VbCableCard", "VirtualDriverDetailNote")
            gap("VirtualDriverDetailNote", "VbAudioTermsNote")
            win.write_for_test("virtual_driver_detail_text", "")
            gap("VbCableCard", "VbAudioTermsNote")
        }
    }
}
