import QtQuick
import QtTest
import Vokari.Ui
import "../ui-support/Layout.js" as Layout

// The console's audio setup rows inside the real window: texts, conditions, what they publish and
// what their activation reaches.
Item {
    id: scene
    width: 100
    height: 100

    Component { id: window_component; MainWindow { width: 1280; height: 880 } }
    Component { id: setup_row; AudioSetupRow { width: 300 } }
    Component { id: meeting_speaker; MeetingSpeakerRow { width: 400 } }
    Component { id: audio_check; WindowsAudioCheckButton {} }
    Component { id: suggestion; HifiCableSuggestion {} }
    Component { id: advice; HeadphonesAdvice {} }
    Component { id: example; SetupExampleButton {} }
    Component { id: tips; SetupTipsButton { width: 100 } }
    Component { id: hint; HeadphonesHint {} }
    Component { id: copy_row; DeviceCopyRow {} }
    Component { id: choice_row; DeviceChoiceRow { width: 640 } }
    Component { id: device_chip; DeviceChip { width: 150 } }
    Component { id: nav_entry; NavIcon { width: 232; height: 34 } }

    TestCase {
        name: "SetupRows"
        when: windowShown

        property var win: null
        property var calls: []

        function init() {
            calls = []
            win = createTemporaryObject(window_component, scene)
            win.visible = true
            win.settings_controller.copy_requested.connect((text) => calls.push(["copy_text", text]))
            win.wizard_controller.sound_control_panel_requested.connect(() => calls.push(["open_sound_control_panel"]))
        }
        function cleanup() {
            Theme.dark_mode = false
        }
        // The rectangle in the window of a guide's opener; empty while there is none.
        function box(item) {
            if (!item)
                return Qt.rect(0, 0, 0, 0)
            const p = item.mapToItem(null, 0, 0)
            return Qt.rect(p.x, p.y, item.width, item.height)
        }
        // A row placed in the window at (x, y).
        function make(component, props) {
            const stateless = component === setup_row || component === advice || component === hint
            const p = Object.assign(stateless ? { x: 40, y: 300 } : { window: win, x: 40, y: 300 },
                                    props || {})
            return createTemporaryObject(component, win.contentItem, p)
        }

        function test_label_width_data() {
            return [
                { tag: "no detail", label: "Speakers", detail: "", width: 260 },
                { tag: "short label with a detail", label: "A", detail: "USB", short: true },
                { tag: "long label with a detail", label: "A very long device name that does not fit at all here",
                  detail: "USB", width: 260 },
            ]
        }
        function test_label_width(data) {
            const row = make(setup_row, { label: data.label, detail: data.detail })
            const label = findChild(row, "label")
            if (data.short) {
                verify(label.width < 60)
                compare(findChild(row, "detail").x, 8 + label.width)
                compare(findChild(row, "detail").text, " · USB")
            } else {
                compare(label.width, data.width)
            }
        }

        function test_row_activation() {
            const row = make(setup_row, { label: "Mic" })
            let clicked = 0
            row.clicked.connect(() => ++clicked)
            mouseClick(row)
            compare(clicked, 1)
            verify(!findChild(row, "focus_ring").visible)
            // Focus handed back after the mouse was used shows no ring until a key is pressed.
            row.focus_request = true
            verify(findChild(row, "keys").activeFocus)
            verify(!findChild(row, "focus_ring").visible)
            keyClick(Qt.Key_Shift)
            verify(findChild(row, "focus_ring").visible)
            row.enabled = false
            mouseClick(row)
            compare(clicked, 1)
        }

        function test_row_reports_its_rectangle_at_start() {
            const row = make(setup_row, { label: "Mic" })
            let reported = null
            row.geometry_changed.connect((x, y, w, h) => reported = [x, y, w, h])
            row.start_up()
            compare(reported, [40, 300, 300, 32])
        }

        function test_meeting_speaker_label_and_picker() {
            win.write_for_test("windows_platform", true)
            const strip = make(meeting_speaker)
            // The row stands outside the workspace here: its openings go to the window's device
            // picker as the workspace hands them on.
            strip.device_picker_opening.connect((opener) => findChild(win.contentItem, "layer_8").opener = opener)
            const row = findChild(strip, "row")
            compare(row.label, win.devices.headphones_capture_label)
            win.write_for_test("hifi_cable_ready", true)
            compare(row.label, win.devices.headphones_capture_label)
            win.write_for_test("meeting_bus_selected", true)
            compare(row.label, "Hi-Fi Cable")
            compare(row.x, -8)
            compare(row.y, 9.5)
            // The anchor is the row in the window; the picker opens 6 px above it.
            mouseClick(row)
            verify(win.devices.device_picker_open)
            compare(win.devices.device_picker_role, WindowEnums.SpeakerRouteRole)
            compare(findChild(win.contentItem, "CaptureSourcePicker").opener, row)
            compare(findChild(win.contentItem, "CaptureSourcePicker").anchor.y, 309.5)
            compare(findChild(win.contentItem, "CaptureSourcePicker").anchor_y, 303.5)
            // The keyboard goes to the open picker.
            verify(findChild(win.contentItem, "device_picker_keys").activeFocus)
            verify(row.expanded)
            win.write_for_test("start_pending", true)
            verify(!row.enabled)
        }

        // The console's meeting-speaker line and the wizard's device table name the same meeting
        // speaker: while the chosen meeting bus cannot be reached (no sound server answering, the
        // window holding what the application says of it) and again once it answers.
        function test_meeting_speaker_agrees_with_the_wizard_data() {
            return [
                { tag: "no server", english: true, selected: true, ready: false,
                  said: "Device disconnected · Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)",
                  console: "Device disconnected · Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)" },
                { tag: "no server, Chinese", english: false, selected: true, ready: false,
                  said: "设备未连接 · Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)",
                  console: "设备未连接 · Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)" },
                { tag: "the server back", english: true, selected: true, ready: true,
                  said: "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)", console: "Hi-Fi Cable" },
                { tag: "headphones chosen, no server", english: true, selected: false, ready: false,
                  said: "Your headphones · capture meeting app in Vokari",
                  console: "Your headphones · capture meeting app in Vokari" },
                { tag: "headphones chosen, Chinese", english: false, selected: false, ready: true,
                  said: "你的耳机 · 在 Vokari 中采集会议应用", console: "你的耳机 · 在 Vokari 中采集会议应用" },
            ]
        }
        function test_meeting_speaker_agrees_with_the_wizard(data) {
            win.write_for_test("startup_state_loaded", true)
            win.write_for_test("signed_in", true)
            win.write_for_test("windows_platform", true)
            win.write_for_test("english_ui", data.english)
            win.write_for_test("meeting_bus_selected", data.selected)
            win.write_for_test("hifi_cable_ready", data.ready)
            win.write_for_test("listen_source_label", data.said)
            wait(0)
            const hosted = findChild(win.contentItem, "HifiCableRow")
            verify(hosted)
            compare(findChild(hosted, "row").label, data.console)
            win.write_for_test("first_run_wizard_open", true)
            win.write_for_test("onboarding_step", 3)
            wait(0)
            const table = findChild(win.contentItem, "MeetingAppDeviceTable")
            verify(table)
            compare(findChild(findChild(table, "speaker_row"), "device_name").text, data.said)
        }

        function test_incoming_audio_line() {
            win.write_for_test("windows_platform", true)
            win.write_for_test("listen_sources", ["关闭", "Zoom"])
            win.write_for_test("listen_source_index", 1)
            win.write_for_test("hifi_cable_absent", true)
            // The console's own line: a second copy would publish the same guide entry.
            const line = findChild(win.contentItem, "IncomingAudioRow")
            verify(line)
            compare(line.width, 694)
            compare(findChild(line, "row").label, "Zoom")
            win.write_for_test("listen_source_index", 7)
            compare(findChild(line, "row").label, "")
            const install = findChild(line, "install_hifi").item
            verify(install)
            // The selector and the button share what the fixed cells leave.
            compare(findChild(line, "row_cell").x, 170)
            compare(findChild(line, "row_cell").width, 248)
            compare(install.width, 248)
            compare(box(install).height, 51)
            win.write_for_test("hifi_cable_absent", false)
            verify(!findChild(line, "install_hifi").item)
            compare(findChild(line, "row_cell").width, 508)
            // The guide has no opener from entry 4 while the button is gone.
            compare(box(findChild(line, "install_hifi").item).height, 0)
        }

        function test_audio_check_width_data() {
            return [
                { tag: "wide page", page: 1000, width: 696 },
                { tag: "narrow page", page: 500, width: 436 },
                { tag: "tiny page", page: 120, width: 80 },
            ]
        }
        function test_audio_check_width(data) {
            const button = make(audio_check, { page_width: data.page })
            compare(button.width, data.width)
            compare(button.height, 36)
            compare(findChild(button, "label").x, 10)
        }

        // Linux runs the same routes on its own sound server: the button names no system there.
        function test_audio_check_names_the_platform_data() {
            return [
                { tag: "windows chinese", linux: false, english: false, text: "检查 Windows 声音设置" },
                { tag: "windows english", linux: false, english: true, text: "Check Windows audio settings" },
                { tag: "linux chinese", linux: true, english: false, text: "检查系统声音设置" },
                { tag: "linux english", linux: true, english: true, text: "Check system sound settings" },
            ]
        }
        function test_audio_check_names_the_platform(data) {
            win.write_for_test("windows_platform", true)
            win.write_for_test("linux_platform", data.linux)
            win.write_for_test("english_ui", data.english)
            const button = make(audio_check, { page_width: 1000 })
            compare(button.text, data.text)
            win.write_for_test("english_ui", false)
        }

        function test_audio_check_is_inert_while_a_start_is_prepared() {
            const button = make(audio_check, { page_width: 1000 })
            win.write_for_test("start_pending", true)
            compare(button.opacity, 0.45)
            mouseClick(button)
            compare(calls, [])
            win.write_for_test("start_pending", false)
            mouseClick(button)
            compare(calls, [["open_sound_control_panel"]])
        }

        function test_suggestion_publishes_entry_3_and_opens_the_guide() {
            win.write_for_test("windows_platform", true)
            // Entry 4 belongs to the console's own "安装 Hi-Fi": the suggestion leaves it alone.
            const install = findChild(win.contentItem, "InstallHifiButton")
            if (install)
                compare(box(install).height, 51)
            const entry_4 = box(install).x
            const button = make(suggestion, { page_width: 1000 })
            compare(box(button).height, 36)
            compare(box(button).width, 696)
            compare(box(button).x, 40)
            compare(box(install).x, entry_4)
            win.write_for_test("start_pending", true)
            mouseClick(button)
            verify(win.setup.hifi_guide_open)
        }

        // Tested with the Windows flag cleared: where the advice shows. One grey sentence, nothing
        // in it set apart as a link.
        function test_advice_reads_as_one_sentence_data() {
            return [
                { tag: "light Chinese", dark: false, english: false, starts: "建议使用耳机，" },
                { tag: "dark English", dark: true, english: true, starts: "Use headphones to prevent" },
            ]
        }
        function test_advice_reads_as_one_sentence(data) {
            win.write_for_test("windows_platform", false)
            Theme.dark_mode = data.dark
            win.write_for_test("english_ui", data.english)
            const item = make(advice, { page_width: 1200 })
            compare(item.width, 696)
            const text = findChild(item, "advice")
            verify(text.text.startsWith(data.starts), text.text)
            compare(text.textFormat, Text.PlainText)
            compare(text.font.weight, Font.Normal)
            compare(String(text.color), String(Theme.text_muted))
            verify(item.height >= 18)
        }

        function test_example_button() {
            win.write_for_test("windows_platform", true)
            const button = make(example)
            compare(button.width, 98)
            compare(button.text, "配置参考")
            win.write_for_test("english_ui", true)
            compare(button.width, 156)
            compare(button.text, "Configuration reference")
            mouseClick(button)
            verify(win.setup.meeting_app_example_open)
            win.write_for_test("windows_platform", false)
            compare(button.text, "View setup example")
        }

        function test_tips_button_offers_only_when_idle() {
            const button = make(tips)
            mouseClick(button)
            verify(!win.setup.setup_tips_open)
            win.write_for_test("signed_in", true)
            win.write_for_test("setup_tip_index", 2)
            mouseClick(button)
            verify(win.setup.setup_tips_open)
            compare(win.setup.setup_tip_index, 0)
        }

        // Muted text, legible as small text on the card it sits on and on the window in both themes:
        // in the accent's blue it read as a link that did nothing.
        function test_hint_data() {
            return [
                { tag: "light", dark: false, colour: "#6b6b6b" },
                { tag: "dark", dark: true, colour: "#a1a1a1" },
            ]
        }
        function test_hint(data) {
            const item = make(hint)
            compare(item.text, "建议使用耳机")
            compare(item.height, 52)
            Theme.dark_mode = data.dark
            compare(String(item.color), data.colour)
            for (const under of [Theme.input_background, Theme.window_background])
                verify(Layout.contrast(item.color, under) >= 4.5, "contrast " + Layout.contrast(item.color, under))
        }

        // Tested with the Windows flag cleared, where the copy rows show.
        function test_copy_rows_data() {
            return [
                { tag: "microphone row copies the virtual cable", listen: false, mode: 0, copied: "CABLE Output (VB-Audio Virtual Cable)" },
                { tag: "venue microphone", listen: false, mode: 2, copied: "Mixer In" },
                { tag: "listen source", listen: true, mode: 0, copied: "Zoom" },
                { tag: "venue listen source", listen: true, mode: 2, copied: "Hall" },
            ]
        }
        function test_copy_rows(data) {
            win.write_for_test("windows_platform", false)
            win.write_for_test("speak_input_label", "CABLE Output (VB-Audio Virtual Cable)")
            win.write_for_test("venue_speak_input_label", "Mixer In")
            win.write_for_test("listen_source_label", "Zoom")
            win.write_for_test("venue_listen_source_label", "Hall")
            win.write_for_test("session_mode", data.mode)
            const row = make(copy_row, { listen: data.listen })
            compare(row.height, data.listen ? 51 : 52)
            const button = findChild(row, "copy_button").item
            compare(button.width, row.width)
            compare(button.height, 30)
            mouseClick(button)
            compare(calls, [["copy_text", data.copied]])
        }

        function test_copy_button_absent_while_the_cable_is_missing_on_windows() {
            win.write_for_test("windows_platform", true)
            win.write_for_test("virtual_cable_missing", true)
            const row = make(copy_row)
            verify(!findChild(row, "copy_button").item)
            win.write_for_test("venue_speak_input_label", "Stage microphone")
            win.write_for_test("session_mode", 2)
            verify(findChild(row, "copy_button").item)
            // A line with no device name has nothing to copy.
            win.write_for_test("venue_speak_input_label", "")
            verify(!findChild(row, "copy_button").item)
        }

        // A name the line has room for is shown whole; one it must cut is there whole on hover.
        function test_a_cut_name_shows_whole_on_hover_data() {
            const long_name = "CABLE Output (VB-Audio Virtual Cable) · Realtek High Definition Audio"
            return [
                { tag: "setup row, short", component: setup_row, props: { label: "Speakers" }, full: "" },
                { tag: "setup row, cut", component: setup_row, props: { label: long_name }, full: long_name },
                { tag: "setup row, cut detail", component: setup_row, props: { label: "Mic", detail: long_name },
                  full: "Mic · " + long_name },
                { tag: "choice box, short", component: choice_row, props: { value: "Speakers" }, full: "" },
                { tag: "choice box, cut", component: choice_row, props: { value: long_name + " " + long_name },
                  full: long_name + " " + long_name },
                { tag: "device chip, short", component: device_chip, props: { title: "Mic", detail: "USB" }, full: "" },
                { tag: "device chip, cut", component: device_chip, props: { title: "Speaker", detail: long_name },
                  full: "Speaker: " + long_name },
                { tag: "recent entry, short", component: nav_entry, props: { label: "Call" }, full: "" },
                { tag: "recent entry, cut", component: nav_entry, props: { label: long_name }, full: long_name },
            ]
        }
        function test_a_cut_name_shows_whole_on_hover(data) {
            const item = createTemporaryObject(data.component, scene, Object.assign({ x: 0, y: 0 }, data.props))
            const tip = findChild(item, "full_text_tip")
            verify(tip)
            const target = data.component === choice_row ? findChild(item, "DeviceChoiceButton") : item
            mouseMove(target, 20, 10)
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

        // The audio page's box has two lines of room: "Meeting speakers · Hi-Fi Cable (recommended)"
        // shows whole, in either theme.
        function test_a_choice_box_name_goes_on_in_a_second_line_data() {
            return [{ tag: "light", dark: false }, { tag: "dark", dark: true }]
        }
        function test_a_choice_box_name_goes_on_in_a_second_line(data) {
            Theme.dark_mode = data.dark
            const row = createTemporaryObject(choice_row, win.contentItem,
                                              { x: 40, y: 300, value: "Meeting speakers · Hi-Fi Cable (recommended)" })
            const value = findChild(row, "choice_value")
            compare(value.lineCount, 2)
            verify(!value.truncated)
            verify(value.contentHeight <= value.height)
        }

        // The route row is half the card: its label goes on in a second line rather than being cut.
        function test_the_route_label_is_shown_whole() {
            const row = make(setup_row, { label: "Personal API · direct", width: 120, wrap_label: true })
            verify(!findChild(row, "label").truncated)
        }
    }
}
