import QtQuick
import QtTest
import Vokari.Ui
import "../ui-support/Layout.js" as Layout

// The audio page on the real window: which blocks each platform shows, the row geometry, the
// device choice boxes and the picker they open, the volume row, the meeting device rows and their
// copy buttons, the voice fields, the clone-voice cards and the voice notice.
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
                write_for_test("speak_input_devices", ["关闭", "Test Microphone"])
                write_for_test("speak_input_index", 1)
                write_for_test("voice_output_devices", ["默认", "Headset B"])
                write_for_test("voice_output_index", 1)
                write_for_test("listen_sources", ["VokariMeetingBus", "系统声音"])
                write_for_test("listen_source_index", 0)
                write_for_test("listen_source_label", "VokariMeetingBus")
            }
        }
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        id: test
        name: "AudioPage"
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
            TestHooks.use_runtime_texts(false, false)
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
        function reopen() {
            win.write_for_test("settings_page", 2)
            wait(0)
            win.write_for_test("settings_page", 1)
            wait(0)
        }

        // A notch of the wheel over the page moves it one step, not the toolkit flick's few pixels.
        function test_wheel_notch_moves_the_page_a_step() {
            win.write_for_test("windows_platform", true)
            const viewport = findChild(page(), "settings_page_viewport")
            tryVerify(() => viewport.contentHeight > viewport.height + 100)
            viewport.contentY = 0
            mouseWheel(viewport, viewport.width / 2, viewport.height / 2, 0, -120)
            compare(viewport.contentY, 48)
            mouseWheel(viewport, viewport.width / 2, viewport.height / 2, 0, 120)
            compare(viewport.contentY, 0)
        }

        function test_blocks_by_platform_data() {
            return [
                { tag: "linux", windows: false, shown: ["VirtualMicCard", "MeetingBusCard", "DeviceCopyButton",
                                                        "MeetingRoutingNote", "MeetingSpeakerNote"],
                  absent: ["SpeakerVolumeRow", "VbCableCard", "VbAudioTermsNote", "HifiCableSection", "SettingsDriverInstallButton"] },
                { tag: "windows", windows: true, shown: ["SpeakerVolumeRow", "VbCableCard", "VbAudioTermsNote", "HifiCableSection"],
                  absent: ["VirtualMicCard", "MeetingBusCard", "DeviceCopyButton", "VirtualDriverDetailNote",
                           "MeetingRoutingNote", "MeetingSpeakerNote"] }
            ]
        }
        function test_blocks_by_platform(data) {
            win.write_for_test("windows_platform", data.windows)
            wait(0)
            for (const name of data.shown)
                verify(findChild(page(), name) !== null, name)
            for (const name of data.absent)
                compare(findChild(page(), name), null, name)
        }

        // A source that captures more than the meeting says, under the source row, that this audio
        // goes to the service; the meeting bus and no source say nothing.
        function test_the_capture_notice_follows_the_chosen_source_data() {
            return [
                { tag: "meeting bus", notice: WindowEnums.NoCaptureNotice, zh: "", en: "" },
                { tag: "one process", notice: WindowEnums.ProcessCaptureNotice,
                  zh: "这个进程的全部声音都会送给所选供应商，不只是当前标签。会议原文若仍从耳机播出，会和译语叠在一起。",
                  en: "All sound of this process goes to the selected provider, not only the current tab. If the meeting's original audio still plays in your headphones, it overlaps the translation." },
                { tag: "whole system", notice: WindowEnums.SystemCaptureNotice,
                  zh: "本机正在播放的所有应用，都会送给所选供应商。",
                  en: "Everything playing on this computer goes to the selected provider." }
            ]
        }
        function test_the_capture_notice_follows_the_chosen_source(data) {
            for (const windows of [true, false]) {
                win.write_for_test("windows_platform", windows)
                win.write_for_test("listen_capture_notice", data.notice)
                for (const english of [false, true]) {
                    UiText.english = english
                    wait(0)
                    const note = findChild(page(), "CaptureNotice")
                    const where = data.tag + (windows ? " windows" : " linux") + (english ? " en" : " zh")
                    if (data.zh === "") {
                        compare(note, null, where)
                        continue
                    }
                    verify(note !== null, where)
                    compare(note.text, english ? data.en : data.zh, where)
                    // It stands under the source row, before the virtual devices.
                    const row = findChild(page(), "ListenSourceRow")
                    verify(note.mapToItem(page(), 0, 0).y >= row.mapToItem(page(), 0, row.height).y, where)
                }
            }
        }

        function test_device_rows_show_the_windows_choices_and_their_geometry() {
            const mic = find("MicrophoneChoiceRow")
            compare(mic.value, "Test Microphone")
            compare(find("SpeakerChoiceRow").value, "Headset B")
            compare(find("ListenSourceRow").value, "VokariMeetingBus")
            const box = findChild(mic, "DeviceChoiceButton")
            compare(box.width, 260)
            compare(box.height, 38)
            compare(box.x, mic.width - 260)
            const d = findChild(mic, "choice_description").preferred_height
            compare(mic.height, Math.max(d + 23, 38) + 25)
            compare(box.y, (mic.height - 1 - 38) / 2)
            // The level meter takes 39 px from the texts of the microphone line only.
            compare(findChild(mic, "choice_title").width, mic.width - 276 - 39)
            compare(findChild(find("SpeakerChoiceRow"), "choice_title").width, mic.width - 276)
            compare(box.Accessible.name, "我的麦克风: Test Microphone")
            win.write_for_test("listen_source_index", 5)
            compare(find("ListenSourceRow").value, "")
        }

        // The microphone's level shows only while a session runs with a microphone chosen.
        function test_the_level_meter_runs_only_with_a_microphone_in_a_session_data() {
            return [
                { tag: "session, microphone chosen", active: true, index: 1, live: true },
                { tag: "session, microphone off", active: true, index: 0, live: false },
                { tag: "no session", active: false, index: 1, live: false },
            ]
        }
        function test_the_level_meter_runs_only_with_a_microphone_in_a_session(data) {
            win.write_for_test("session_active", data.active)
            win.write_for_test("speak_input_index", data.index)
            const meter = findChild(find("MicrophoneChoiceRow"), "level_meter_slot").item
            verify(meter, "the meter is always laid out")
            compare(meter.active, data.live)
        }

        // The meter keeps its own box and sits 16 px before the button, centred above the rule,
        // whatever height the description gives the row.
        function test_the_level_meter_sits_before_the_button_data() {
            return [
                { tag: "short description", description: "" },
                { tag: "wrapped description", description: "一段很长的说明文字，".repeat(12) },
            ]
        }
        function test_the_level_meter_sits_before_the_button(data) {
            win.write_for_test("session_active", true)
            win.write_for_test("speak_input_index", 1)
            const row = find("MicrophoneChoiceRow")
            row.description = data.description
            const slot = findChild(row, "level_meter_slot")
            const button = findChild(row, "DeviceChoiceButton")
            compare([slot.item.width, slot.item.height], [23, 14])
            compare(slot.x + slot.item.width, button.x - 16)
            compare(slot.y, Math.fround((row.height - 1 - 14) / 2))
        }

        function test_each_box_opens_the_picker_on_its_list_data() {
            return [
                { tag: "microphone", row: "MicrophoneChoiceRow", capture: true, output: false },
                { tag: "speaker", row: "SpeakerChoiceRow", capture: false, output: true },
                { tag: "listen source", row: "ListenSourceRow", capture: false, output: false }
            ]
        }
        function test_each_box_opens_the_picker_on_its_list(data) {
            const refreshed = createTemporaryObject(spy_component, scene, { target: win.devices_controller, signalName: "device_refresh_requested" })
            mouseClick(findChild(find(data.row), "DeviceChoiceButton"))
            compare(win.devices.device_picker_open, true)
            compare(win.devices.device_picker_capture, data.capture)
            compare(win.devices.device_picker_output_list, data.output)
            compare(win.devices.device_picker_has_role, false)
            compare(refreshed.count, 1)
        }

        function test_space_and_return_on_a_box_open_the_picker() {
            const box = findChild(find("SpeakerChoiceRow"), "DeviceChoiceButton")
            box.forceActiveFocus(Qt.TabFocusReason)
            verify(findChild(box, "focus_ring").visible)
            keyClick(Qt.Key_A)
            compare(win.devices.device_picker_open, false)
            keyClick(Qt.Key_Space)
            compare(win.devices.device_picker_open, true)
        }

        function test_the_fixed_route_replaces_the_listen_source_row() {
            compare(win.settings.meeting_bus_route_fixed, false)
            compare(find("MeetingBusRouteRow"), null)
            win.write_for_test("meeting_bus_route_fixed", true)
            compare(find("ListenSourceRow"), null)
            verify(find("MeetingBusRouteRow"))
            win.write_for_test("meeting_bus_route_fixed", false)
            verify(find("ListenSourceRow"))
            compare(find("MeetingBusRouteRow"), null)
        }

        // The fixed row names the route in the interface's language, never the device; the device
        // keeps its 260 px box at the row's right edge and is centred above the divider.
        function test_fixed_route_row_texts_and_place_data() {
            return [
                { tag: "zh", english: false, title: "对方音频来源", description: "会议扬声器固定路由" },
                { tag: "en", english: true, title: "Other-side audio source", description: "Fixed meeting speaker route" },
            ]
        }
        function test_fixed_route_row_texts_and_place(data) {
            win.write_for_test("english_ui", data.english)
            win.write_for_test("meeting_bus_route_fixed", true)
            const row = find("MeetingBusRouteRow")
            verify(row)
            compare(row.title, data.title)
            compare(row.description, data.description)
            const device = findChild(row, "route_device")
            compare(device.text, "VokariMeetingBus")
            compare(device.width, 260)
            compare(device.x, row.width - 260)
            compare(device.y, (row.height - 1 - 21) / 2)
            verify(row.height > 46)
            compare(row.activeFocusOnTab, false)
        }

        function test_volume_label_and_rounding_data() {
            return [
                { tag: "muted zh", volume: 0, english: false, label: "静音" },
                { tag: "muted en", volume: 0, english: true, label: "Muted" },
                { tag: "full", volume: 100, english: false, label: "100%" },
                { tag: "eighty", volume: 80, english: true, label: "80%" }
            ]
        }
        function test_volume_label_and_rounding(data) {
            win.write_for_test("windows_platform", true)
            win.write_for_test("english_ui", data.english)
            win.write_for_test("speaker_volume", data.volume)
            compare(find("speaker_volume_label").text, data.label)
            compare(find("VolumeSlider").value, data.volume)
            // The filled side is the volume: full at 100 %, empty when muted.
            const track = findChild(find("VolumeSlider"), "slider_track")
            fuzzyCompare(findChild(track, "slider_fill").width, track.width * data.volume / 100, 0.5)
        }

        function test_volume_rounds_halves_away_from_zero_data() {
            return [
                { tag: "half", slider: 37.5, percent: 38 },
                { tag: "below half", slider: 37.4, percent: 37 },
                { tag: "negative half", slider: -0.5, percent: -1 },
                { tag: "not a number", slider: NaN, percent: 0 },
                { tag: "past the int range", slider: 1e12, percent: 2147483647 }
            ]
        }
        // The slider's value as the application and the page get it: whole percent.
        function test_volume_rounds_halves_away_from_zero(data) {
            win.write_for_test("windows_platform", true)
            win.write_for_test("speaker_volume", 50)
            const saved = createTemporaryObject(spy_component, scene, { target: win.devices_controller, signalName: "speaker_volume_requested" })
            win.devices_controller.set_speaker_volume(data.slider)
            compare(saved.count, 1)
            compare(saved.signalArguments[0][0], data.percent)
            compare(win.devices.speaker_volume, data.percent)
        }

        // Every change of a drag reaches the application at once, not only its end.
        function test_every_volume_change_reaches_the_application() {
            win.write_for_test("windows_platform", true)
            win.write_for_test("speaker_volume", 50)
            const saved = createTemporaryObject(spy_component, scene, { target: win.devices_controller, signalName: "speaker_volume_requested" })
            const slider = find("VolumeSlider")
            const y = slider.height / 2
            mousePress(slider, slider.width / 2, y)
            for (let x = slider.width / 2 - 10; x > 10; x -= 10) {
                const before = saved.count
                mouseMove(slider, x, y)
                compare(saved.count, before + 1)
                compare(saved.signalArguments[saved.count - 1][0], win.devices.speaker_volume)
            }
            verify(win.devices.speaker_volume < 50)
            mouseRelease(slider, 10, y)
            // A key step is a change of its own and fired at once.
            slider.forceActiveFocus()
            const before = saved.count
            keyClick(Qt.Key_Right)
            compare(saved.count, before + 1)
            compare(saved.signalArguments[saved.count - 1][0], win.devices.speaker_volume)
        }

        function test_meeting_rows_and_copy_data() {
            return [
                { tag: "linux zh", windows: false, english: false, mic: "麦克风", speaker: "扬声器", copy: true },
                { tag: "linux en", windows: false, english: true, mic: "Microphone", speaker: "Speaker", copy: true },
                { tag: "windows en", windows: true, english: true, mic: "Meeting microphone", speaker: "Meeting speaker", copy: false },
                // Linux as the program sets it: the Windows layout, the copy buttons of a system
                // that is not Windows.
                { tag: "linux in the windows layout", windows: true, linux: true, english: true, mic: "Meeting microphone",
                  speaker: "Meeting speaker", copy: true },
                // Opened from the venue: the meeting app still takes the cables, not the venue's
                // capture device and speaker.
                { tag: "linux from the venue", windows: true, linux: true, english: true, venue: true,
                  mic: "Meeting microphone", speaker: "Meeting speaker", copy: true },
                { tag: "linux zh from the venue", windows: false, english: false, venue: true, mic: "麦克风",
                  speaker: "扬声器", copy: true }
            ]
        }
        function test_meeting_rows_and_copy(data) {
            win.write_for_test("windows_platform", data.windows)
            win.write_for_test("linux_platform", !!data.linux)
            win.write_for_test("english_ui", data.english)
            const vb_cable = data.windows && !data.linux
            win.write_for_test("speak_input_label", vb_cable ? "CABLE Output (VB-Audio Virtual Cable)" : "VokariVirtualMic")
            win.write_for_test("venue_speak_input_label", "System default")
            win.write_for_test("venue_listen_source_label", "Headset A")
            win.write_for_test("session_mode", data.venue ? 2 : 0)
            wait(0)
            const mic = find("MeetingMicrophoneDeviceRow")
            const speaker = find("MeetingSpeakerDeviceRow")
            compare(findChild(mic, "meeting_device_role").text, data.mic)
            compare(findChild(speaker, "meeting_device_role").text, data.speaker)
            compare(mic.height, 55)
            compare(speaker.height, 54)
            // The microphone line names the virtual microphone the meeting must use.
            compare(mic.value, vb_cable ? "CABLE Output (VB-Audio Virtual Cable)" : "VokariVirtualMic")
            compare(speaker.value, "VokariMeetingBus")
            compare(findChild(mic, "DeviceCopyButton") !== null, data.copy)
            if (!data.copy)
                return
            const copied = createTemporaryObject(spy_component, scene, { target: win.settings_controller, signalName: "copy_requested" })
            mouseClick(show(findChild(speaker, "DeviceCopyButton")))
            mouseClick(findChild(mic, "DeviceCopyButton"))
            compare(copied.count, 2)
            compare(copied.signalArguments[0][0], "VokariMeetingBus")
            compare(copied.signalArguments[1][0], "VokariVirtualMic")
            const button = findChild(mic, "DeviceCopyButton")
            compare(button.activeFocus, false)
            const value = findChild(mic, "meeting_device_value")
            compare(value.x + value.width, mic.width - button.width - 16)
        }

        // The names the meeting app must be given show whole beside their copy buttons: a name
        // longer than its room goes on in a second line and the row grows by it, in both languages.
        function test_meeting_device_names_show_whole_data() {
            return [
                { tag: "English", english: true, width: 507 },
                { tag: "Chinese", english: false, width: 507 },
                { tag: "English, room for the names", english: true, width: 900 },
            ]
        }
        function test_meeting_device_names_show_whole(data) {
            win.write_for_test("windows_platform", true)
            win.write_for_test("linux_platform", true)
            win.write_for_test("english_ui", data.english)
            UiText.english = data.english
            win.write_for_test("speak_input_label", "CABLE Output (VB-Audio Virtual Cable)")
            win.write_for_test("meeting_microphone_copy_name", "CABLE Output (VB-Audio Virtual Cable)")
            win.write_for_test("listen_source_label", "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)")
            win.write_for_test("meeting_speaker_copy_name", "Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)")
            const mic = find("MeetingMicrophoneDeviceRow")
            const speaker = find("MeetingSpeakerDeviceRow")
            mic.width = data.width
            speaker.width = data.width
            wait(0)
            for (const row of [mic, speaker]) {
                const value = findChild(row, "meeting_device_value")
                const role = findChild(row, "meeting_device_role")
                const button = findChild(row, "DeviceCopyButton")
                verify(button)
                verify(!value.truncated, row.objectName + " cuts " + value.text)
                verify(value.contentWidth <= value.width + 0.5, row.objectName + " runs past its room")
                verify(value.x >= role.x + role.implicitWidth + 16, row.objectName + " runs into its role")
                compare(value.x + value.width, row.width - button.width - 16)
                compare(value.height, value.lineCount * 21)
                compare(row.height, (row === mic ? 55 : 54) + (value.lineCount - 1) * 21)
                verify(value.y + value.height <= row.height)
                if (data.width >= 900)
                    compare(value.lineCount, 1)
            }
            verify(speaker.y >= mic.y + mic.height, "the speaker's row starts under the microphone's")
        }

        // The audio page's copy buttons copy device names only: the speaker line that is a
        // sentence about the headphones has none, and a disconnected microphone copies its name.
        function test_meeting_rows_copy_device_names_only() {
            win.write_for_test("windows_platform", true)
            win.write_for_test("linux_platform", true)
            win.write_for_test("speak_input_label", "设备未连接 · VokariVirtualMic")
            win.write_for_test("meeting_microphone_copy_name", "VokariVirtualMic")
            win.write_for_test("listen_source_label", "你的耳机 · 在 Vokari 中采集会议应用")
            win.write_for_test("meeting_speaker_copy_name", "")
            wait(0)
            const mic = find("MeetingMicrophoneDeviceRow")
            const speaker = find("MeetingSpeakerDeviceRow")
            compare(findChild(speaker, "DeviceCopyButton"), null)
            compare(findChild(speaker, "meeting_device_value").text, "你的耳机 · 在 Vokari 中采集会议应用")
            const copied = createTemporaryObject(spy_component, scene, { target: win.settings_controller, signalName: "copy_requested" })
            mouseClick(show(findChild(mic, "DeviceCopyButton")))
            compare(copied.count, 1)
            compare(copied.signalArguments[0][0], "VokariVirtualMic")
        }

        function test_voice_fields_show_and_toggle_their_lists() {
            win.write_for_test("qwen_voice_index", 1)
            win.write_for_test("doubao_voice_index", 2)
            const qwen = find("QwenVoiceField")
            const doubao = find("DoubaoVoiceField")
            compare(qwen.value, win.voices.qwen_voice_options[1])
            compare(doubao.value, win.voices.doubao_voice_options[2])
            compare(doubao.y, qwen.height)
            mouseClick(show(findChild(qwen, "DeviceChoiceButton")))
            compare(win.devices.list_overlay_open, true)
            compare(win.devices.list_overlay_kind, WindowEnums.InSettingsQwen)
            verify(qwen.open && !doubao.open)
            // The list drops from the field that opened it.
            tryVerify(() => find("ListOverlay") !== null)
            const at = findChild(qwen, "DeviceChoiceButton").mapToItem(null, 0, 0)
            verify(find("ListOverlay").anchored)
            compare(find("ListOverlay").anchor, Qt.rect(at.x, at.y, 260, 38))
            // The list floats over the page: a click beside it closes it.
            mouseClick(win.contentItem, 5, 5)
            compare(win.devices.list_overlay_open, false)
            compare(win.devices.list_overlay_kind, WindowEnums.InSettingsQwen)
            mouseClick(findChild(doubao, "DeviceChoiceButton"))
            compare(win.devices.list_overlay_kind, WindowEnums.InSettingsDoubao)
            verify(doubao.open && !qwen.open)
        }

        function test_a_missing_saved_voice_reads_as_unavailable() {
            win.write_for_test("qwen_voice_index", -1)
            compare(find("QwenVoiceField").value, "已保存的音色不可用，请重新选择")
            win.write_for_test("english_ui", true)
            compare(find("QwenVoiceField").value, "The saved voice is unavailable; choose another voice")
            verify(find("DoubaoVoiceField").value !== find("QwenVoiceField").value)
        }

        function test_voice_fields_are_off_during_a_session() {
            win.write_for_test("session_active", true)
            const qwen = find("QwenVoiceField")
            compare(qwen.enabled, false)
            mouseClick(show(findChild(qwen, "DeviceChoiceButton")))
            compare(win.devices.list_overlay_open, false)
            compare(find("QwenCloneVoiceButton").enabled, false)
            compare(find("QwenCloneVoiceButton").opacity, 0.45)
        }

        function test_tab_through_the_voice_block() {
            win.write_for_test("qwen_voice_pages_enabled", true)
            const qwen_box = findChild(find("QwenVoiceField"), "DeviceChoiceButton")
            const doubao_box = findChild(find("DoubaoVoiceField"), "DeviceChoiceButton")
            qwen_box.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(doubao_box.activeFocus, true)
            keyClick(Qt.Key_Tab)
            compare(find("QwenCloneVoiceButton").activeFocus, true)
            keyClick(Qt.Key_Tab)
            compare(find("CloneVoiceSection").activeFocus, true)
            keyClick(Qt.Key_Tab)
            compare(find("SettingsCloseButton").activeFocus, true)
            find("CloneVoiceSection").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Backtab)
            compare(find("QwenCloneVoiceButton").activeFocus, true)
            keyClick(Qt.Key_Backtab)
            compare(doubao_box.activeFocus, true)
            keyClick(Qt.Key_Backtab)
            compare(qwen_box.activeFocus, true)
            keyClick(Qt.Key_Backtab)
            compare(find("SettingsCloseButton").activeFocus, true)
            // Without the Doubao card the Qwen card hands Tab to the window's close button.
            win.write_for_test("qwen_voice_pages_enabled", false)
            find("QwenCloneVoiceButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(find("SettingsCloseButton").activeFocus, true)
        }

        function test_each_clone_card_opens_its_own_library() {
            // One request for both libraries: true asks for Qwen's, false for Doubao's.
            const opens = createTemporaryObject(spy_component, test, { target: win.devices_controller, signalName: "voice_library_requested" })
            win.write_for_test("qwen_voice_pages_enabled", true)
            win.write_for_test("list_overlay_open", true)
            // An open voice list takes the first click and closes; the card takes the next one.
            mouseClick(show(find("QwenCloneVoiceButton")))
            compare(win.devices.list_overlay_open, false)
            compare(opens.count, 0)
            mouseClick(find("QwenCloneVoiceButton"))
            compare(win.voices.voice_provider_qwen, true)
            compare(opens.count, 1)
            compare(opens.signalArguments[0][0], true)
            mouseClick(find("CloneVoiceSection"))
            compare(win.voices.voice_provider_qwen, false)
            // One click asks once for Doubao's library.
            compare(opens.count, 2)
            compare(opens.signalArguments[1][0], false)
        }

        function test_the_clone_cards_share_the_row() {
            const qwen = find("QwenCloneVoiceButton")
            compare(find("CloneVoiceSection"), null)
            compare(qwen.width, find("CloneVoiceRow").width)
            compare(qwen.height, 36)
            win.write_for_test("qwen_voice_pages_enabled", true)
            compare(qwen.width, (find("CloneVoiceRow").width - 12) / 2)
            compare(find("CloneVoiceSection").width, qwen.width)
        }

        // The notice has its own words in the interface language, never the error that led to
        // it: while a session runs, that voices change once it is stopped; a failed save; for any
        // other error, that the saved voice is unavailable.
        function test_the_voice_notice_maps_each_error_to_its_own_text_data() {
            const stop = "翻译中不能更改音色，请先停止翻译"
            const save = "音色设置保存失败，请重试"
            const gone = "已保存的音色不可用，请重新选择"
            const scope = "音色的模型、地域或业务空间与当前配置不一致"
            const gone_en = "The saved voice is unavailable; choose another voice"
            return [
                { tag: "none", active: false, error: "", shown: false },
                { tag: "session", active: true, error: save, shown: true, text: stop, red: false },
                { tag: "session en", active: true, english: true, error: "", shown: true, text: "Stop translation before changing voices", red: false },
                { tag: "save failed", active: false, error: save, shown: true, text: save, red: true },
                { tag: "save failed en", active: false, english: true, error: save, shown: true, text: "Couldn't save the voice setting; try again", red: true },
                { tag: "stop first", active: false, error: stop, shown: true, text: stop, red: true },
                { tag: "stop first en", active: false, english: true, error: stop, shown: true, text: "Stop translation before changing voices", red: true },
                { tag: "unavailable", active: false, error: gone, shown: true, text: gone, red: true },
                { tag: "unavailable en", active: false, english: true, error: gone, shown: true, text: gone_en, red: true },
                { tag: "another of the program's errors", active: false, error: scope, shown: true, text: gone, red: true },
                { tag: "another of the program's errors en", active: false, english: true, error: scope, shown: true, text: gone_en, red: true },
                { tag: "a raw error", active: false, error: "Operation not permitted (os error 1)", shown: true, text: gone, red: true },
                { tag: "a raw error en", active: false, english: true, error: "音色服务不可用", shown: true, text: gone_en, red: true }
            ]
        }
        function test_the_voice_notice_maps_each_error_to_its_own_text(data) {
            TestHooks.use_runtime_texts(true, data.english ?? false)
            win.write_for_test("english_ui", data.english ?? false)
            win.write_for_test("session_active", data.active)
            win.write_for_test("voice_settings_error", data.error)
            const notice = find("VoiceSettingsNotice")
            compare(notice !== null, data.shown)
            if (data.shown) {
                compare(notice.text, data.text)
                compare(Qt.colorEqual(notice.color, Theme.danger), data.red)
            }
        }

        function test_virtual_device_cards_follow_the_cable_state() {
            compare(findChild(find("VirtualMicCard"), "card_status_label").text, "已安装")
            verify(find("VirtualMicCard").ready)
            compare(find("SettingsDriverInstallButton"), null)
            win.write_for_test("virtual_cable_missing", true)
            compare(findChild(find("MeetingBusCard"), "card_status_label").text, "未安装")
            compare(find("MeetingBusCard").ready, false)
            const install = find("SettingsDriverInstallButton")
            compare(install.width, 130)
            win.write_for_test("english_ui", true)
            compare(install.width, 182)
            mouseClick(show(install))
            compare(win.devices.driver_install_dialog_open, true)
        }
    }
}
