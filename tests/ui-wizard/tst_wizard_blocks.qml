import QtQuick
import QtTest
import Vokari.Ui
import "../ui-support/Layout.js" as Layout

// The blocks the wizard hosts on its steps: what they show for the window's state and which of
// the window's callbacks they fire.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        WizardWindow {}
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        id: test
        name: "WizardBlocks"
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

        function find(name, parent) { return findChild(parent || win.contentItem, name) }
        function spy(signal_name) {
            return createTemporaryObject(spy_component, scene, { target: win, signalName: signal_name })
        }
        function go(step) {
            win.write_for_test("onboarding_step", step)
            wait(0)
        }

        // The meeting application takes the speak route's virtual cable as its microphone, named as
        // the application found it (or "未配置" while it is missing), never a fixed name.
        function test_the_meeting_microphone_is_the_virtual_cable_data() {
            return [
                { tag: "windows", windows: true, name: "CABLE Output (VB-Audio Virtual Cable)", copy: false },
                { tag: "windows, cable missing", windows: true, name: "未配置", copy: false },
                { tag: "elsewhere", windows: false, name: "VokariVirtualMic", copy: true },
                // Linux keeps the Windows layout, but its meeting apps are not Windows'.
                { tag: "linux", windows: true, linux: true, name: "VokariVirtualMic", copy: true },
            ]
        }
        function test_the_meeting_microphone_is_the_virtual_cable(data) {
            win.write_for_test("windows_platform", data.windows)
            win.write_for_test("linux_platform", !!data.linux)
            win.write_for_test("speak_input_label", data.name)
            win.write_for_test("listen_source_label", "VokariMeetingBus")
            go(3)
            const table = find("MeetingAppDeviceTable")
            const mic = find("microphone_row", table)
            compare(find("device_name", mic).text, data.name)
            compare(find("right_box", find("SpeakRouteCard")).label, data.name)
            const speaker = find("speaker_row", table)
            compare(find("device_name", speaker).text, "VokariMeetingBus")
            compare(find("copy_button", mic).visible, data.copy)
            if (!data.copy)
                return
            const copies = createTemporaryObject(spy_component, scene, { target: win.settings_controller, signalName: "copy_requested" })
            mouseClick(find("copy_button", mic))
            mouseClick(find("copy_button", speaker))
            compare(copies.count, 2)
            compare(copies.signalArguments[0][0], data.name)
            compare(copies.signalArguments[1][0], "VokariMeetingBus")
            // The name column leaves room for the button: 156 px plus the button and its 12 px gap.
            const button = find("copy_button", mic)
            compare(find("device_name", mic).width, mic.row_width - 156 - button.width - 12)
        }

        // The headphones case names no meeting speaker: its phrase has no copy button and takes the
        // row's width, while a device name keeps both. Either is drawn in the names' face, the one
        // the route box above draws it in.
        function test_device_table_copies_only_device_names_data() {
            return [
                { tag: "headphones, english", english: true, speaker: "Your headphones · capture meeting app in Vokari", device: false },
                { tag: "headphones", english: false, speaker: "你的耳机 · 在 Vokari 中采集会议应用", device: false },
                { tag: "meeting bus, english", english: true, speaker: "VokariMeetingBus", device: true },
                { tag: "meeting bus", english: false, speaker: "VokariMeetingBus", device: true },
            ]
        }
        function test_device_table_copies_only_device_names(data) {
            win.write_for_test("windows_platform", true)
            win.write_for_test("linux_platform", true)
            win.write_for_test("english_ui", data.english)
            win.write_for_test("speak_input_label", "Hi-Fi Cable Output")
            win.write_for_test("listen_source_label", data.speaker)
            go(3)
            const table = find("MeetingAppDeviceTable")
            const mic = find("microphone_row", table)
            const speaker = find("speaker_row", table)
            const name = find("device_name", speaker)
            compare(name.text, data.speaker)
            compare(find("copy_button", mic).visible, true)
            compare(find("copy_button", speaker).visible, data.device)
            compare(find("paragraph", name).font.family, find("paragraph", find("label", find("left_box", find("ListenRouteCard")))).font.family)
            compare(name.width, data.device ? find("device_name", mic).width : speaker.row_width - name.x - 16)
        }

        // What the copy buttons copy is the device's name alone, whatever state the line shows.
        function test_device_table_copies_the_name_without_its_state() {
            win.write_for_test("windows_platform", true)
            win.write_for_test("linux_platform", true)
            win.write_for_test("speak_input_label", "设备未连接 · CABLE Output (VB-Audio Virtual Cable)")
            win.write_for_test("meeting_microphone_copy_name", "CABLE Output (VB-Audio Virtual Cable)")
            win.write_for_test("listen_source_label", "你的耳机 · 在 Vokari 中采集会议应用")
            win.write_for_test("meeting_speaker_copy_name", "")
            go(3)
            const table = find("MeetingAppDeviceTable")
            const mic = find("microphone_row", table)
            compare(find("device_name", mic).text, "设备未连接 · CABLE Output (VB-Audio Virtual Cable)")
            compare(find("copy_button", find("speaker_row", table)).visible, false)
            const copies = createTemporaryObject(spy_component, scene, { target: win.settings_controller, signalName: "copy_requested" })
            mouseClick(find("copy_button", mic))
            compare(copies.count, 1)
            compare(copies.signalArguments[0][0], "CABLE Output (VB-Audio Virtual Cable)")
        }

        // A name the user picks in the meeting app is shown whole: a long one wraps and its row grows,
        // a short one keeps the row's 52 px.
        function test_long_device_names_wrap_whole() {
            win.write_for_test("windows_platform", true)
            win.write_for_test("linux_platform", true)
            const long_name = "CABLE Output (VB-Audio Virtual Cable) · Headset Earphone of a long product name (USB Audio)"
            win.write_for_test("speak_input_label", long_name)
            win.write_for_test("listen_source_label", "VokariMeetingBus")
            go(3)
            const table = find("MeetingAppDeviceTable")
            const mic = find("microphone_row", table)
            const name = find("device_name", mic)
            const text = find("paragraph", name)
            compare(text.text, long_name)
            verify(!text.truncated)
            verify(text.lineCount > 1, "lines " + text.lineCount)
            verify(mic.height >= name.preferred_height + 24, mic.height + " < " + name.preferred_height)
            compare(find("copy_button", mic).y, (mic.height - 30) / 2)
            compare(find("speaker_row", table).height, 52)
        }

        // Each line of the step's device names (the table's names, the meeting app's boxes with
        // their captions) is one monospaced face in both languages: a line holding Chinese takes a
        // monospaced face that writes both scripts instead of Latin monospace beside a proportional
        // Han fallback.
        function test_name_lines_are_one_monospaced_face_data() {
            return [
                { tag: "english, headphones", english: true, speaker: "Your headphones · capture meeting app in Vokari" },
                { tag: "chinese, headphones", english: false, speaker: "你的耳机 · 在 Vokari 中采集会议应用" },
                { tag: "chinese, hi-fi cable", english: false, speaker: "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)" },
                { tag: "english, hi-fi cable", english: true, speaker: "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)" },
            ]
        }
        function test_name_lines_are_one_monospaced_face(data) {
            const han_monospace = "Noto Sans Mono CJK SC"
            if (Qt.fontFamilies().indexOf(han_monospace) < 0)
                skip("no monospaced Chinese face installed")
            win.write_for_test("windows_platform", true)
            win.write_for_test("linux_platform", true)
            win.write_for_test("english_ui", data.english)
            UiText.english = data.english
            win.write_for_test("speak_input_label", "CABLE Output (VB-Audio Virtual Cable)")
            win.write_for_test("listen_source_label", data.speaker)
            go(3)
            const speak = find("right_box", find("SpeakRouteCard"))
            const listen = find("left_box", find("ListenRouteCard"))
            const table = find("MeetingAppDeviceTable")
            const lines = [find("device_name", find("microphone_row", table)), find("device_name", find("speaker_row", table)),
                           find("label", speak), find("caption", speak), find("label", listen), find("caption", listen)]
            for (const line of lines) {
                const text = find("paragraph", line)
                verify(text.text !== "", line.objectName)
                const han = /[\u3400-\u9fff]/.test(text.text)
                compare(text.font.family, han ? han_monospace : "monospace", text.text)
            }
        }

        function test_device_table_labels_data() {
            return [
                { tag: "windows, english_ui", windows: true, english: true, mic: "Meeting microphone", speaker: "Meeting speaker" },
                { tag: "windows", windows: true, english: false, mic: "会议麦克风", speaker: "会议扬声器" },
                { tag: "elsewhere, english", windows: false, english: true, mic: "Microphone", speaker: "Speaker" },
                { tag: "elsewhere", windows: false, english: false, mic: "麦克风", speaker: "扬声器" },
            ]
        }
        function test_device_table_labels(data) {
            win.write_for_test("windows_platform", data.windows)
            win.write_for_test("english_ui", data.english)
            go(3)
            const table = find("MeetingAppDeviceTable")
            compare(find("label", find("microphone_row", table)).text, data.mic)
            compare(find("label", find("speaker_row", table)).text, data.speaker)
            compare(find("divider", find("microphone_row", table)).visible, true)
            compare(find("divider", find("speaker_row", table)).visible, false)
            // Every role label fits its column whole, and the device name starts 12 px after it.
            for (const name of ["microphone_row", "speaker_row"]) {
                const row = find(name, table)
                const label = find("label", row)
                verify(label.width >= label.preferred_width, name + ": " + label.width + " < " + label.preferred_width)
                verify(label.width >= 112)
                compare(find("device_name", row).x, label.x + label.width + 12)
            }
            // The names stand in one column, under the widest label's.
            compare(find("device_name", find("speaker_row", table)).x, find("device_name", find("microphone_row", table)).x)
        }

        function test_meeting_microphone_step_by_state_data() {
            return [
                { tag: "installing, cable present", windows: false, missing: false, installing: true,
                  title: "VokariVirtualMic", status: "安装中", ok: true, second: "WizardMeetingSpeakerRow", second_status: "安装中" },
                { tag: "installing, cable missing", windows: false, missing: true, installing: true,
                  title: "VokariVirtualMic", status: "安装中", ok: false, second: "WizardMeetingSpeakerRow", second_status: "安装中" },
                { tag: "missing", windows: false, missing: true, installing: false,
                  title: "VokariVirtualMic", status: "未安装", ok: false, second: "WizardMeetingSpeakerRow", second_status: "未安装" },
                { tag: "installed", windows: false, missing: false, installing: false,
                  title: "VokariVirtualMic", status: "已安装", ok: true, second: "WizardMeetingSpeakerRow", second_status: "已安装" },
                { tag: "windows, missing", windows: true, missing: true, installing: false,
                  title: "虚拟麦克风", status: "未配置", ok: false, second: "BuiltInCaptureRow", second_status: "已包含" },
                { tag: "windows, ready", windows: true, missing: false, installing: false,
                  title: "CABLE Output (VB-Audio Virtual Cable)", status: "已就绪", ok: true, second: "BuiltInCaptureRow", second_status: "已包含" },
            ]
        }
        function test_meeting_microphone_step_by_state(data) {
            win.write_for_test("windows_platform", data.windows)
            win.write_for_test("virtual_cable_missing", data.missing)
            win.write_for_test("cable_installing", data.installing)
            win.write_for_test("speak_input_label", "CABLE Output (VB-Audio Virtual Cable)")
            go(2)
            const step = find("MeetingMicStep")
            const card = find("virtual_microphone_card", step)
            compare(find("title", card).text, data.title)
            compare(find("status_text", card).text, data.status)
            compare(find("status_check", card).visible, data.ok)
            const second = find(data.second, step)
            verify(second)
            compare(find("status_text", second).text, data.second_status)
            // The frame holds the two cards exactly, 1 px inside its border.
            compare(step.height, card.height + second.height + 2)
            compare(step.width, 536)
            compare(card.width, 534)
        }

        // The meeting microphone's card names the device to pick in the meeting app: a name too
        // long for the title line wraps whole and the card grows; a short one keeps its one line.
        function test_the_meeting_microphone_card_shows_a_long_name_whole_data() {
            return [
                { tag: "long", name: "设备未连接 · CABLE Output (VB-Audio Virtual Cable) · Headset Earphone (USB Audio)", lines: 2 },
                { tag: "short", name: "CABLE Output (VB-Audio Virtual Cable)", lines: 1 },
            ]
        }
        function test_the_meeting_microphone_card_shows_a_long_name_whole(data) {
            win.write_for_test("windows_platform", true)
            win.write_for_test("virtual_cable_missing", false)
            win.write_for_test("speak_input_label", data.name)
            go(2)
            const step = find("MeetingMicStep")
            const card = find("virtual_microphone_card", step)
            const title = find("title", card)
            const text = find("paragraph", title)
            compare(text.text, data.name)
            verify(!text.truncated)
            compare(text.lineCount, data.lines)
            compare(title.height, 21 * data.lines)
            // The description follows the title's last line, and the card holds both.
            const description = find("description", card)
            compare(description.y, 10 + title.height)
            compare(card.height, Math.max(description.preferred_height + title.height, 30) + 20 + 1)
            compare(step.height, card.height + find("BuiltInCaptureRow", step).height + 2)
        }

        function test_driver_install_button_opens_the_dialog_and_rests_while_installing() {
            win.write_for_test("virtual_cable_missing", true)
            go(2)
            const button = find("install_button", find("DriverInstallButton"))
            compare(button.text, "安装（需要管理员授权）")
            const block = find("DriverInstallButton")
            compare(button.x, (block.width - button.width) / 2)
            compare(button.y, 16)
            mouseClick(button)
            compare(win.devices.driver_install_dialog_open, true)
            win.write_for_test("driver_install_dialog_open", false)
            win.write_for_test("cable_installing", true)
            compare(button.opacity, 0.45)
            mouseClick(button)
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            compare(win.devices.driver_install_dialog_open, false)
            // A finished installation takes the block away.
            win.write_for_test("cable_installing", false)
            win.write_for_test("virtual_cable_missing", false)
            wait(0)
            compare(find("DriverInstallButton"), null)
        }

        function test_permissions_step_opens_the_microphone_settings() {
            const opened = createTemporaryObject(spy_component, scene, { target: win.wizard_controller, signalName: "microphone_privacy_settings_requested" })
            go(1)
            const card = find("microphone_card")
            compare(find("badge", card).visible, true)
            compare(find("system_audio_card").badge_text, "可选")
            const button = find("action_button", card)
            mouseClick(button)
            compare(opened.count, 1)
            verify(!button.activeFocus)
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(opened.count, 2)
            win.write_for_test("windows_platform", true)
            compare(find("system_audio_card").badge_text, "无需授权")
        }

        function test_hifi_offer_button_box_data() {
            return [
                { tag: "wide", window: 1252, width: 536 },
                { tag: "narrow", window: 372, width: 80 },
            ]
        }
        // The offer reads the same whatever the detection found: the guide it opens tells the
        // cable's state.
        function test_hifi_offer_reads_the_same_whatever_the_cable_data() {
            return [
                { tag: "absent", absent: true, ready: false, english: false, text: "为了更好的体验，推荐安装可选的 Hi-Fi Cable，将会议原声与译音分开。也可以跳过。" },
                { tag: "absent en", absent: true, ready: false, english: true, text: "For a better experience, add optional Hi-Fi Cable to separate meeting audio from translated speech. You can skip it." },
                { tag: "ready", absent: false, ready: true, english: false, text: "为了更好的体验，推荐安装可选的 Hi-Fi Cable，将会议原声与译音分开。也可以跳过。" },
                { tag: "ready en", absent: false, ready: true, english: true, text: "For a better experience, add optional Hi-Fi Cable to separate meeting audio from translated speech. You can skip it." },
                { tag: "not ready", absent: false, ready: false, english: false, text: "为了更好的体验，推荐安装可选的 Hi-Fi Cable，将会议原声与译音分开。也可以跳过。" },
                { tag: "not ready en", absent: false, ready: false, english: true, text: "For a better experience, add optional Hi-Fi Cable to separate meeting audio from translated speech. You can skip it." },
                { tag: "unknown", absent: false, ready: false, unchecked: true, english: true, text: "For a better experience, add optional Hi-Fi Cable to separate meeting audio from translated speech. You can skip it." },
            ]
        }
        function test_hifi_offer_reads_the_same_whatever_the_cable(data) {
            win.write_for_test("windows_platform", true)
            win.write_for_test("english_ui", data.english)
            win.write_for_test("hifi_cable_absent", data.absent)
            win.write_for_test("hifi_cable_ready", data.ready)
            win.write_for_test("cables_unchecked", !!data.unchecked)
            go(2)
            const offer = find("HifiCableOffer")
            verify(offer)
            compare(find("description", offer).text, data.text)
        }

        function test_hifi_offer_button_box(data) {
            win.height = 3000
            win.width = data.window
            tryCompare(find("SetupWizard"), "width", data.window)
            win.write_for_test("windows_platform", true)
            go(2)
            const offer = find("HifiCableOffer")
            verify(offer)
            const button = find("guide_button", offer)
            compare(button.width, data.width)
            // The guide's opener from entry 1: the button on the offer's left edge, below its text.
            const p = Layout.laid_out(this, offer).mapToItem(null, 0, 0)
            const at = () => button.mapToItem(null, 0, 0)
            tryVerify(() => at().x === p.x)
            compare(at().y, p.y + find("description", offer).preferred_height + 12)
            compare(button.height, 36)
            mouseClick(find("guide_button", offer))
            compare(win.setup.hifi_guide_open, true)
        }

        function test_route_cards_follow_the_device_lists_data() {
            return [
                { tag: "default microphone", speak_index: 0, output_index: 0, left: "你的麦克风", right: "AirPods" },
                { tag: "chosen microphone", speak_index: 1, output_index: 1, left: "USB Mic", right: "Speakers" },
                { tag: "no such rows", speak_index: 5, output_index: 7, left: "", right: "" },
                { tag: "negative", speak_index: -1, output_index: -1, left: "你的麦克风", right: "" },
            ]
        }
        function test_route_cards_follow_the_device_lists(data) {
            win.write_for_test("speak_input_devices", ["默认", "USB Mic"])
            win.write_for_test("speak_input_index", data.speak_index)
            win.write_for_test("voice_output_devices", ["AirPods", "Speakers"])
            win.write_for_test("voice_output_index", data.output_index)
            go(3)
            compare(find("left_box", find("SpeakRouteCard")).label, data.left)
            compare(find("right_box", find("ListenRouteCard")).label, data.right)
            compare(find("caption", find("right_box", find("ListenRouteCard"))).text, "你听到译声")
        }

        function test_notices_by_platform_and_language() {
            go(0)
            compare(find("ManagedServiceNotice").text.indexOf("托管服务") >= 0, true)
            go(2)
            compare(find("DriverInstallNote").text.indexOf("重启系统音频") >= 0, true)
            win.write_for_test("windows_platform", true)
            compare(find("DriverInstallNote").text.indexOf("VB-CABLE") >= 0, true)
            win.write_for_test("english_ui", true)
            compare(find("DriverInstallNote").text.indexOf("The Windows installer includes VB-CABLE"), 0)
            // One short line is centred on the 14 px icon; a taller sentence sets the height.
            const note = find("DriverInstallNote")
            compare(note.height, Math.max(14, note.text_height))
            compare(find("icon", note).y, 2)
        }

        // The cable step's note names the meeting speaker the next step's table names: the meeting
        // app captured by Vokari, or the Hi-Fi Cable the meeting plays into.
        function test_the_cable_note_agrees_with_the_meeting_app_step_data() {
            return [
                { tag: "meeting app", bus: false, said: "select the meeting app as the incoming source", not_said: "Hi-Fi Cable Input" },
                { tag: "hi-fi cable", bus: true, said: "Hi-Fi Cable Input as its speaker", not_said: "incoming source" },
            ]
        }
        function test_the_cable_note_agrees_with_the_meeting_app_step(data) {
            win.write_for_test("windows_platform", true)
            win.write_for_test("english_ui", true)
            win.write_for_test("meeting_bus_selected", data.bus)
            go(2)
            const note = find("DriverInstallNote").text
            verify(note.indexOf(data.said) > 0, note)
            compare(note.indexOf(data.not_said), -1, note)
            // The row above says where the meeting's audio comes from in the same words.
            const capture = find("BuiltInCaptureRow")
            compare(capture.description.indexOf("Hi-Fi Cable Input") >= 0, data.bus, capture.description)
            compare(capture.description.indexOf("no virtual speaker") >= 0, !data.bus, capture.description)
            go(3)
            compare(find("step_description").text.indexOf(data.not_said), -1)
        }

        // The cable step's heading says what the step does: nothing is installed once the cable is
        // there, and Linux adds the devices to its sound server.
        function test_the_cable_step_heading_follows_the_cable_data() {
            return [
                { tag: "windows, missing", windows: true, missing: true, title: "Install Windows audio component" },
                { tag: "windows, there", windows: true, missing: false, title: "Virtual cables are ready" },
                { tag: "windows, installing", windows: true, missing: false, installing: true, title: "Install Windows audio component" },
                { tag: "windows, not checked", windows: true, missing: false, unchecked: true, title: "Install Windows audio component" },
                { tag: "linux, missing", windows: true, linux: true, missing: true, title: "Install two virtual audio devices" },
                { tag: "linux, missing zh", windows: true, linux: true, missing: true, chinese: true, title: "安装两个虚拟声卡" },
                { tag: "linux, there", windows: true, linux: true, missing: false, title: "Virtual cables are ready" },
                { tag: "elsewhere, missing", windows: false, missing: true, title: "Install two virtual audio devices" },
                { tag: "elsewhere, there", windows: false, missing: false, title: "Virtual audio devices are ready" },
            ]
        }
        function test_the_cable_step_heading_follows_the_cable(data) {
            win.write_for_test("english_ui", !data.chinese)
            UiText.english = !data.chinese
            win.write_for_test("windows_platform", data.windows)
            win.write_for_test("linux_platform", !!data.linux)
            win.write_for_test("virtual_cable_missing", data.missing)
            win.write_for_test("cable_installing", !!data.installing)
            win.write_for_test("cables_unchecked", !!data.unchecked)
            go(2)
            compare(find("step_title").text, data.title)
            go(1)
            compare(find("step_title").text, data.chinese ? "允许 Vokari 听到声音" : "Let Vokari hear audio")
        }

        // On Linux the cable step names one source of the call in its description, its row and
        // its note: the meeting app, captured by process, or the Hi-Fi Cable the meeting plays into.
        function test_the_cable_step_names_one_source_of_the_call_data() {
            return [
                { tag: "meeting app", bus: false, english: true,
                  description: "Bundled VB-CABLE sends translated speech to the meeting microphone; built-in process capture receives the call. No manual device IDs.",
                  row: "Built-in meeting audio capture", row_says: "Choose the meeting app or system audio; no virtual speaker needed",
                  note_ends: "Select CABLE Output as the meeting microphone and select the meeting app as the incoming source.",
                  never: "Hi-Fi Cable" },
                { tag: "meeting app zh", bus: false, english: false,
                  description: "内置 VB-CABLE 将译声送进会议麦克风；内置进程采集接收对方声音，无需手动填写设备 ID。",
                  row: "内置会议音频采集", row_says: "选择会议应用或系统声音，无需虚拟扬声器",
                  note_ends: "会议麦克风选择 CABLE Output，对方声音选择会议应用。",
                  never: "Hi-Fi Cable" },
                { tag: "hi-fi cable", bus: true, english: true,
                  description: "Bundled VB-CABLE sends translated speech to the meeting microphone; Vokari receives the call through Hi-Fi Cable. No manual device IDs.",
                  row: "Meeting audio through Hi-Fi Cable", row_says: "The meeting's speaker is Hi-Fi Cable Input; Vokari receives the call from it",
                  note_ends: "Select CABLE Output as the meeting microphone and Hi-Fi Cable Input as its speaker.",
                  never: "process capture" },
                { tag: "hi-fi cable zh", bus: true, english: false,
                  description: "内置 VB-CABLE 将译声送进会议麦克风；Vokari 经 Hi-Fi Cable 接收对方声音，无需手动填写设备 ID。",
                  row: "经 Hi-Fi Cable 接收会议音频", row_says: "会议扬声器选择 Hi-Fi Cable Input，Vokari 从它接收对方声音",
                  note_ends: "会议麦克风选择 CABLE Output，扬声器选择 Hi-Fi Cable Input。",
                  never: "进程采集" },
            ]
        }
        function test_the_cable_step_names_one_source_of_the_call(data) {
            win.write_for_test("windows_platform", true)
            win.write_for_test("linux_platform", true)
            win.write_for_test("english_ui", data.english)
            UiText.english = data.english
            win.write_for_test("meeting_bus_selected", data.bus)
            win.write_for_test("hifi_cable_ready", data.bus)
            go(2)
            const row = find("BuiltInCaptureRow")
            const note = find("DriverInstallNote").text
            compare(find("step_description").text, data.description)
            compare(row.title, data.row)
            compare(row.description, data.row_says)
            verify(note.endsWith(data.note_ends), note)
            for (const said of [data.description, row.title, row.description, note])
                compare(said.indexOf(data.never), -1, said)
        }

        // A Hi-Fi Cable chosen for the call but gone since is not said to be ready.
        function test_the_cable_row_says_when_the_chosen_hifi_cable_is_gone() {
            win.write_for_test("windows_platform", true)
            win.write_for_test("english_ui", true)
            win.write_for_test("meeting_bus_selected", true)
            win.write_for_test("hifi_cable_ready", false)
            go(2)
            const row = find("BuiltInCaptureRow")
            compare(row.status_text, "Not ready")
            compare(row.status_ok, false)
            win.write_for_test("hifi_cable_ready", true)
            compare(row.status_text, "Ready")
            compare(row.status_ok, true)
        }

        function test_welcome_list_names_the_steps_ahead() {
            go(0)
            const list = find("SetupStepList")
            compare(find("name", find("SetupStepListRow1", list)).text, "虚拟声卡")
            win.write_for_test("windows_platform", true)
            compare(find("name", find("SetupStepListRow1", list)).text, "虚拟线缆")
            win.write_for_test("english_ui", true)
            compare(find("name", find("SetupStepListRow0", list)).text, "Permissions")
            compare(find("number", find("SetupStepListRow2", list)).text, "3")
            compare(find("divider", find("SetupStepListRow2", list)).visible, false)
        }

        // Each step's circle shares the card's fill, so its edge stands 3:1 against it in both themes.
        function test_welcome_list_circles_show_by_their_edge() {
            go(0)
            for (const dark of [false, true]) {
                Theme.dark_mode = dark
                for (let i = 0; i < 3; ++i) {
                    const badge = find("badge", find("SetupStepListRow" + i, find("SetupStepList")))
                    verify(Layout.contrast(badge.border.color, badge.color) >= 3, (dark ? "dark " : "light ") + i + ": " + badge.border.color)
                }
            }
            Theme.dark_mode = false
        }
    }
}
