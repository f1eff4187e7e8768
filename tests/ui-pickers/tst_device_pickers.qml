import QtQuick
import QtTest
import Vokari.Ui

// The two device pickers on the real window: placement per role and anchor, the role table,
// keys, refused commits and the openings from the settings page.
Item {
    id: scene
    width: 100
    height: 100

    Component {
        id: window_component
        MainWindow { width: 1280; height: 880 }
    }
    // An opener at a known place in the window, with the hotspot its selector carries.
    Component {
        id: opener_component
        Item {
            id: opener
            property MainWindowInterface host: null
            property int role: WindowEnums.NoDeviceRole
            property bool capture: false
            signal device_picker_opening(Item opener)
            DeviceChipHotspot {
                window: opener.host; role: opener.role; capture: opener.capture
                onOpening: (item) => opener.device_picker_opening(item)
            }
        }
    }
    // A row whose width a layout sets, with an opener at its right end.
    Component {
        id: row_component
        Item {
            property alias opener: end_opener
            height: 32
            Item {
                id: end_opener
                anchors.right: parent.right
                width: 200
                height: 32
            }
        }
    }

    TestCase {
        name: "DevicePickers"
        when: windowShown

        property var win: null
        property var calls: []

        function init() {
            calls = []
            win = createTemporaryObject(window_component, scene)
            win.visible = true
            const log = (name) => (...args) => calls.push([name].concat(args))
            // The pickers' requests, heard where the program hears them.
            const devices = win.devices_controller
            devices.speak_input_requested.connect(log("select_speak_input"))
            devices.voice_output_requested.connect(log("select_voice_output_device"))
            devices.listen_source_requested.connect(log("select_listen_source"))
            devices.meeting_bus_source_requested.connect(log("use_meeting_bus_source"))
            devices.system_audio_source_requested.connect(log("use_system_audio_source"))
            win.venue_controller.venue_setting_requested.connect(log("save_venue_settings"))
            devices.device_refresh_requested.connect(log("refresh_audio_devices"))
            win.venue_controller.venue_catalog_refresh_requested.connect(log("refresh_venue_catalog"))
            win.write_for_test("speak_input_devices", ["关闭", "USB Mic", "Headset Mic"])
            win.write_for_test("voice_output_devices", ["Speakers", "Headphones"])
            win.write_for_test("listen_sources", ["关闭", "System audio", "Zoom"])
            win.write_for_test("venue_speak_input_devices", ["Mixer"])
            win.write_for_test("venue_voice_output_devices", ["PA"])
        }
        function cleanup() {
            Theme.dark_mode = false
        }
        function picker(name) {
            return findChild(win.contentItem, name)
        }
        function place(role, x, y, w, h) {
            const opener = createTemporaryObject(opener_component, win.contentItem,
                                                 { host: win, role: role, capture: role === WindowEnums.ConsoleMicrophoneRole || role === WindowEnums.LiveMicrophoneRole, x: x, y: y, width: w, height: h })
            opener.device_picker_opening.connect(hand_over)
            return opener
        }
        // The openers stand outside the workspace here: their openings go to the window's device
        // picker as the workspace hands them on.
        function hand_over(opener) {
            findChild(win.contentItem, "layer_8").opener = opener
        }
        // The six selectors' openers, by role.
        function publish_all() {
            return [null,
                    place(WindowEnums.ConsoleMicrophoneRole, 300, 200, 120, 32),
                    place(WindowEnums.ConsoleSpeakerRole, 440, 200, 120, 32),
                    place(WindowEnums.LiveMicrophoneRole, 500, 800, 100, 40),
                    place(WindowEnums.LiveSpeakerRole, 620, 800, 100, 40),
                    place(WindowEnums.ListenSourceRole, 700, 500, 200, 32),
                    place(WindowEnums.SpeakerRouteRole, 900, 600, 200, 32)]
        }
        // An opening as a selector makes it: the selector hands itself in, then asks.
        function open_at(opener, capture, role) {
            hand_over(opener)
            win.devices_controller.open_device_picker(capture, role)
        }
        function hotspot(opener) {
            return findChild(opener, "device_hotspot_" + opener.role)
        }

        // Anchors of the roles: below the console chips, the live controls' chips 50 px up from
        // their bottom, the setup rows 6 px above theirs; roles 3 to 6 grow upward.
        function test_placement_by_role_data() {
            return [
                { tag: "console microphone", role: WindowEnums.ConsoleMicrophoneRole, capture: true, ax: 300, ay: 238, rows: 3, up: false },
                { tag: "console speaker", role: WindowEnums.ConsoleSpeakerRole, capture: false, ax: 440, ay: 238, rows: 2, up: false },
                { tag: "controls microphone", role: WindowEnums.LiveMicrophoneRole, capture: true, ax: 500, ay: 790, rows: 3, up: true },
                { tag: "controls speaker", role: WindowEnums.LiveSpeakerRole, capture: false, ax: 620, ay: 790, rows: 2, up: true },
                { tag: "incoming audio", role: WindowEnums.ListenSourceRole, capture: false, ax: 700, ay: 494, rows: 3, up: true },
                { tag: "meeting speaker", role: WindowEnums.SpeakerRouteRole, capture: false, ax: 900, ay: 594, rows: 1, up: true },
            ]
        }
        function test_placement_by_role(data) {
            const openers = publish_all()
            open_at(openers[data.role], data.capture, data.role)
            const p = picker("CaptureSourcePicker")
            verify(p)
            compare(p.anchor_x, data.ax)
            compare(p.anchor_y, data.ay)
            const panel = findChild(p, "panel")
            compare(panel.width, 334)
            compare(panel.x, Math.max(Math.min(data.ax, 1280 - 344), 262))
            const room = data.up ? data.ay - 54 : 880 - data.ay - 10
            const h = Math.min(p.note_height + 10 + 40 * data.rows + 44 + 14, room, 580)
            compare(panel.height, h)
            compare(panel.y, data.up ? data.ay - h : data.ay)
            compare(findChild(p, "list").count, data.rows)
        }

        // The open picker follows its opener as it moves; with its opener gone the picker stands
        // at the default place, not at the window's corner.
        function test_picker_follows_its_opener() {
            // The meeting speaker's row is not on this window's console: the test's opener stands alone.
            const opener = place(WindowEnums.SpeakerRouteRole, 900, 600, 200, 32)
            open_at(opener, false, WindowEnums.SpeakerRouteRole)
            const p = picker("CaptureSourcePicker")
            const panel = findChild(p, "panel")
            compare(panel.y + panel.height, 594)
            opener.x = 700
            opener.y = 500
            compare(p.anchor_x, 700)
            compare(panel.y + panel.height, 494)
            opener.destroy()
            tryCompare(p, "anchor_x", 520)
            compare(p.anchor_y, 250)
        }

        // A layout that gives the opener's row another width moves the opener, and the open picker
        // with it, though nothing tells the opener itself; so does a move of the row's own holder.
        function test_picker_follows_a_layout_that_moves_its_opener() {
            const holder = createTemporaryObject(opener_component, win.contentItem, { x: 100, y: 300 })
            const row = createTemporaryObject(row_component, holder, { width: 700 })
            open_at(row.opener, true, WindowEnums.ConsoleMicrophoneRole)
            const p = picker("CaptureSourcePicker")
            const panel = findChild(p, "panel")
            compare(p.anchor_x, 600)
            compare(panel.x, 600)
            compare(panel.y, 300 + 32 + 6)
            row.width = 500
            compare(p.anchor_x, 400)
            compare(panel.x, 400)
            holder.y = 100
            compare(panel.y, 100 + 32 + 6)
            // Too close to the right edge, the panel stays 10 px inside the window.
            row.width = 1100
            compare(p.anchor_x, 1000)
            compare(panel.x, 1280 - 344)
        }

        // The picker's list holds a 40 px row per device, and grows as a device comes.
        function test_the_list_follows_the_devices() {
            const openers = publish_all()
            open_at(openers[WindowEnums.ConsoleMicrophoneRole], true, WindowEnums.ConsoleMicrophoneRole)
            const list = findChild(picker("CaptureSourcePicker"), "list")
            tryCompare(list, "content_height", 3 * 40)
            compare(list.scroll_offset, 0)
            win.write_for_test("speak_input_devices", ["关闭", "USB Mic", "Headset Mic", "Line In"])
            tryCompare(list, "content_height", 4 * 40)
        }

        // The picker opens at the top of its list, however far it was scrolled when it closed, and
        // its list keeps the keyboard's highlight in view.
        function test_a_reopened_picker_starts_at_the_top() {
            publish_all()
            win.write_for_test("speak_input_devices", Array.from({ length: 30 }, (_, i) => "Mic " + i))
            win.devices_controller.open_device_picker(true, WindowEnums.ConsoleMicrophoneRole)
            let list = findChild(picker("CaptureSourcePicker"), "list")
            tryCompare(list, "content_height", 30 * 40)
            list.scroll_offset = -200
            win.devices_controller.close_device_picker()
            tryVerify(() => !picker("CaptureSourcePicker"))
            win.devices_controller.open_device_picker(true, WindowEnums.ConsoleMicrophoneRole)
            list = findChild(picker("CaptureSourcePicker"), "list")
            tryCompare(list, "content_height", 30 * 40)
            compare(list.scroll_offset, 0)
            // A key comes in a later turn than the opening.
            wait(0)
            win.devices_controller.device_key(Qt.Key_Up)
            compare(win.devices.device_picker_highlight, 29)
            compare(list.scroll_offset, list.visible_height - 30 * 40)
        }

        // A device in use far down the list: the picker still opens at the top of its list, the
        // focus ring on that device, and the first key moves the ring into view.
        function test_the_device_in_use_far_down_opens_at_the_top() {
            publish_all()
            win.write_for_test("speak_input_devices", Array.from({ length: 30 }, (_, i) => "Mic " + i))
            win.write_for_test("speak_input_index", 25)
            win.devices_controller.open_device_picker(true, WindowEnums.ConsoleMicrophoneRole)
            const list = findChild(picker("CaptureSourcePicker"), "list")
            tryCompare(list, "content_height", 30 * 40)
            tryVerify(() => list.visible_height > 0)
            wait(0)
            compare(win.devices.device_picker_highlight, 25)
            compare(list.current_index, 25)
            compare(list.scroll_offset, 0)
            win.devices_controller.device_key(Qt.Key_Down)
            compare(win.devices.device_picker_highlight, 26)
            compare(list.scroll_offset, list.visible_height - 27 * 40)
        }

        function test_panel_x_clamps_data() {
            return [
                { tag: "left of 262", ax: 100, ww: 1280, x: 262 },
                { tag: "10 px from the right edge", ax: 1000, ww: 1200, x: 856 },
            ]
        }
        function test_panel_x_clamps(data) {
            win.width = data.ww
            open_at(place(WindowEnums.ConsoleMicrophoneRole, data.ax, 100, 50, 30), true, WindowEnums.ConsoleMicrophoneRole)
            compare(findChild(picker("CaptureSourcePicker"), "panel").x, data.x)
        }

        // Every row names its device whole: the panel widens for the meeting speaker's
        // headphones row, in both languages and in the smallest window, and stays inside it.
        function test_rows_show_their_names_whole_data() {
            return [
                { tag: "English", english: true, ww: 1280 },
                { tag: "Chinese", english: false, ww: 1280 },
                { tag: "English, smallest window", english: true, ww: 980 },
            ]
        }
        function test_rows_show_their_names_whole(data) {
            win.width = data.ww
            win.write_for_test("english_ui", data.english)
            win.write_for_test("hifi_cable_ready", true)
            open_at(place(WindowEnums.SpeakerRouteRole, data.ww - 300, 600, 200, 32), false, WindowEnums.SpeakerRouteRole)
            const p = picker("CaptureSourcePicker")
            const list = findChild(p, "list")
            compare(list.count, 2)
            waitForRendering(list)
            const labels = []
            const collect = (item) => {
                if (item.objectName === "label" && item.text !== undefined && item.visible)
                    labels.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    collect(item.children[i])
            }
            collect(list)
            compare(labels.length, 2)
            verify(labels.some(l => l.text === (data.english ? "Your headphones · capture meeting app in Vokari" : "你的耳机 · 在 Vokari 中采集会议应用")))
            for (const label of labels)
                verify(!label.truncated, "cut: " + label.text)
            const panel = findChild(p, "panel")
            verify(panel.width >= 334)
            verify(panel.x + panel.width <= data.ww - 10, "the panel ends inside the window")
            verify(panel.x >= 262)
            const refresh = findChild(p, "refresh")
            compare(refresh.x + refresh.width, panel.width - 14 - 10)
        }

        function test_refresh_button_by_language() {
            win.devices_controller.open_device_picker(true, WindowEnums.ConsoleMicrophoneRole)
            const refresh = findChild(picker("CaptureSourcePicker"), "refresh")
            compare(refresh.width, 78)
            compare(refresh.x, 232)
            win.write_for_test("english_ui", true)
            compare(refresh.width, 96)
            compare(refresh.x, 214)
            mouseClick(refresh)
            compare(calls, [["refresh_audio_devices"], ["refresh_audio_devices"]])
            verify(win.devices.device_picker_open)
        }

        function test_titles_data() {
            return [
                { tag: "microphone", role: WindowEnums.ConsoleMicrophoneRole, capture: true, venue: false, zh: "我的麦克风", en: "My microphone" },
                { tag: "speakers", role: WindowEnums.ConsoleSpeakerRole, capture: false, venue: false, zh: "我的扬声器", en: "My speakers" },
                { tag: "incoming audio", role: WindowEnums.ListenSourceRole, capture: false, venue: false, zh: "对方声音来源", en: "Incoming audio" },
                { tag: "meeting speaker", role: WindowEnums.SpeakerRouteRole, capture: false, venue: false, zh: "会议扬声器", en: "Meeting speaker" },
                { tag: "venue capture", role: WindowEnums.ConsoleMicrophoneRole, capture: true, venue: true, zh: "采集设备", en: "Capture device" },
                { tag: "venue playback", role: WindowEnums.ConsoleSpeakerRole, capture: false, venue: true, zh: "播报扬声器", en: "Playback speaker" },
            ]
        }
        function test_titles(data) {
            win.write_for_test("session_mode", data.venue ? 2 : 0)
            win.devices_controller.open_device_picker(data.capture, data.role)
            const title = findChild(picker("CaptureSourcePicker"), "title")
            compare(title.text, data.zh)
            win.write_for_test("english_ui", true)
            compare(title.text, data.en)
            // The first row is dimmed for a personal microphone only.
            compare(findChild(picker("CaptureSourcePicker"), "list").first_row_muted, data.capture && !data.venue)
        }

        function test_hotspot_switches_and_toggles() {
            const openers = publish_all()
            open_at(openers[WindowEnums.ConsoleMicrophoneRole], true, WindowEnums.ConsoleMicrophoneRole)
            const p = picker("CaptureSourcePicker")
            mouseClick(hotspot(openers[WindowEnums.ConsoleSpeakerRole]))
            verify(win.devices.device_picker_open)
            compare(win.devices.device_picker_role, WindowEnums.ConsoleSpeakerRole)
            compare(picker("CaptureSourcePicker"), p)
            // The picker now opens at the selector whose hotspot was clicked.
            compare(p.anchor_x, 440)
            mouseClick(hotspot(openers[WindowEnums.ConsoleSpeakerRole]))
            verify(!win.devices.device_picker_open)
        }

        function test_hotspots_by_condition() {
            const openers = publish_all()
            open_at(openers[WindowEnums.LiveSpeakerRole], false, WindowEnums.LiveSpeakerRole)
            verify(hotspot(openers[WindowEnums.ConsoleMicrophoneRole]))
            verify(!hotspot(openers[WindowEnums.SpeakerRouteRole]))
            verify(!hotspot(openers[WindowEnums.ListenSourceRole]))
            win.write_for_test("windows_platform", true)
            verify(hotspot(openers[WindowEnums.SpeakerRouteRole]))
            verify(hotspot(openers[WindowEnums.ListenSourceRole]))
            win.write_for_test("session_active", true)
            wait(0)  // the hotspots that went are deleted on the next turn
            verify(!hotspot(openers[WindowEnums.ConsoleMicrophoneRole]))
            verify(hotspot(openers[WindowEnums.LiveMicrophoneRole]))
            // None stands over a selector once the picker has closed.
            win.devices_controller.close_device_picker()
            wait(0)
            verify(!hotspot(openers[WindowEnums.LiveMicrophoneRole]))
        }

        function test_backdrop_closes() {
            win.devices_controller.open_device_picker(true, WindowEnums.ConsoleMicrophoneRole)
            mouseClick(findChild(picker("CaptureSourcePicker"), "backdrop"), 5, 5)
            verify(!win.devices.device_picker_open)
        }

        function test_keys() {
            win.write_for_test("speak_input_index", 1)
            win.devices_controller.open_device_picker(true, WindowEnums.ConsoleMicrophoneRole)
            wait(0)
            compare(win.devices.device_picker_highlight, 1)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(win.devices.device_picker_highlight, 0)
            keyClick(Qt.Key_Up)
            compare(win.devices.device_picker_highlight, 2)
            keyClick(Qt.Key_Return)
            compare(calls.slice(1), [["select_speak_input", 2]])
            compare(win.devices.speak_input_index, 2)
            verify(!win.devices.device_picker_open)
            win.devices_controller.open_device_picker(true, WindowEnums.ConsoleMicrophoneRole)
            wait(0)
            keyClick(Qt.Key_Escape)
            verify(!win.devices.device_picker_open)
        }

        function test_commits_data() {
            return [
                { tag: "microphone", role: WindowEnums.ConsoleMicrophoneRole, capture: true, index: 1, call: ["select_speak_input", 1] },
                { tag: "speakers", role: WindowEnums.ConsoleSpeakerRole, capture: false, index: 1, call: ["select_voice_output_device", 1] },
                { tag: "incoming audio", role: WindowEnums.ListenSourceRole, capture: false, index: 2, call: ["select_listen_source", 2] },
                { tag: "meeting bus", role: WindowEnums.SpeakerRouteRole, capture: false, index: 0, set: { hifi_cable_ready: true },
                  call: ["use_meeting_bus_source"] },
                { tag: "headphones with the cable", role: WindowEnums.SpeakerRouteRole, capture: false, index: 1, set: { hifi_cable_ready: true },
                  call: ["use_system_audio_source"] },
                { tag: "headphones alone", role: WindowEnums.SpeakerRouteRole, capture: false, index: 0, call: ["use_system_audio_source"] },
                { tag: "venue capture", role: WindowEnums.ConsoleMicrophoneRole, capture: true, index: 0, set: { session_mode: 2 },
                  call: ["save_venue_settings", 0, 0] },
                { tag: "venue playback", role: WindowEnums.ConsoleSpeakerRole, capture: false, index: 0, set: { session_mode: 2 },
                  call: ["save_venue_settings", 1, 0] },
                { tag: "speakers while a start is prepared", role: WindowEnums.ConsoleSpeakerRole, capture: false, index: 0,
                  busy: { start_pending: true }, call: ["select_voice_output_device", 0] },
            ]
        }
        function test_commits(data) {
            for (const name in (data.set || {}))
                win.write_for_test(name, data.set[name])
            win.devices_controller.open_device_picker(data.capture, data.role)
            for (const name in (data.busy || {}))
                win.write_for_test(name, data.busy[name])
            calls = []
            win.devices_controller.choose_device(data.index)
            compare(calls, [data.call])
            verify(!win.devices.device_picker_open)
        }

        // Every refusal is silent and leaves the picker open.
        function test_refused_commits_data() {
            return [
                { tag: "negative index", role: WindowEnums.ConsoleMicrophoneRole, capture: true, index: -1 },
                { tag: "past the rows", role: WindowEnums.ConsoleMicrophoneRole, capture: true, index: 3 },
                { tag: "incoming audio while a start is prepared", role: WindowEnums.ListenSourceRole, capture: false, index: 0,
                  busy: { start_pending: true } },
                { tag: "meeting speaker while a session runs", role: WindowEnums.SpeakerRouteRole, capture: false, index: 0,
                  busy: { session_active: true } },
                { tag: "headphones row alone: index 1 is outside", role: WindowEnums.SpeakerRouteRole, capture: false, index: 1 },
                { tag: "venue while live", role: WindowEnums.ConsoleMicrophoneRole, capture: true, index: 0, set: { session_mode: 2 },
                  busy: { venue_live: true } },
            ]
        }
        function test_refused_commits(data) {
            for (const name in (data.set || {}))
                win.write_for_test(name, data.set[name])
            win.devices_controller.open_device_picker(data.capture, data.role)
            for (const name in (data.busy || {}))
                win.write_for_test(name, data.busy[name])
            calls = []
            win.devices_controller.choose_device(data.index)
            compare(calls, [])
            verify(win.devices.device_picker_open)
        }

        // A settings opening after a venue opening lists and commits the personal devices.
        function test_settings_opening_is_personal() {
            win.write_for_test("session_mode", 2)
            win.devices_controller.open_device_picker(true, WindowEnums.ConsoleMicrophoneRole)
            verify(win.devices.device_picker_venue)
            win.write_for_test("device_picker_open", false)
            win.write_for_test("session_mode", 0)
            win.devices_controller.open_settings_device_picker(true, false)
            verify(picker("OutputDevicePicker"))
            compare(win.devices.device_picker_rows, win.devices.speak_input_devices)
            calls = []
            win.devices_controller.choose_device(1)
            compare(calls, [["select_speak_input", 1]])
        }

        // The settings page's other-side source after the console's meeting-speaker picker: the
        // page lists and commits the listen sources, not that picker's two routes.
        function test_settings_listen_source_after_the_meeting_speaker_picker() {
            win.write_for_test("windows_platform", true)
            win.write_for_test("hifi_cable_ready", true)
            win.write_for_test("listen_sources", ["Off", "Meeting speakers · Hi-Fi Cable (recommended)", "System audio (all apps)"])
            win.write_for_test("listen_source_index", 1)
            win.write_for_test("meeting_bus_selected", true)
            win.devices_controller.open_device_picker(false, WindowEnums.SpeakerRouteRole)
            compare(win.devices.device_picker_rows.length, 2)
            win.write_for_test("device_picker_open", false)
            win.devices_controller.open_settings_device_picker(false, false)
            compare(win.devices.device_picker_rows, win.devices.listen_sources)
            compare(win.devices.device_picker_selected_row, 1)
            calls = []
            win.devices_controller.choose_device(2)
            compare(calls, [["select_listen_source", 2]])
            compare(win.devices.listen_source_index, 2)
            verify(!win.devices.device_picker_open)
        }

        // The settings picker opens on the current choice of its own list.
        function test_settings_opening_marks_the_current_row() {
            win.write_for_test("voice_output_index", 1)
            win.devices_controller.open_settings_device_picker(false, true)
            compare(win.devices.device_picker_selected_row, 1)
            compare(findChild(picker("OutputDevicePicker"), "list").selected_index, 1)
            win.write_for_test("voice_output_index", 0)
            compare(findChild(picker("OutputDevicePicker"), "list").selected_index, 0)
        }

        function test_a_mode_change_closes_the_picker() {
            win.devices_controller.open_device_picker(true, WindowEnums.ConsoleMicrophoneRole)
            win.write_for_test("session_mode", 2)
            verify(!win.devices.device_picker_open)
        }

        function test_output_picker_geometry_data() {
            return [
                { tag: "1000 x 700", w: 1000, h: 700, x: 260, y: 135, ph: 430 },
                { tag: "400 tall", w: 1000, h: 400, x: 260, y: 40, ph: 320 },
                { tag: "narrower than the panel", w: 400, h: 700, x: -40, y: 135, ph: 430 },
            ]
        }
        function test_output_picker_geometry(data) {
            win.width = data.w
            win.height = data.h
            win.devices_controller.open_settings_device_picker(false, true)
            const panel = findChild(picker("OutputDevicePicker"), "panel")
            compare(panel.x, data.x)
            compare(panel.y, data.y)
            compare(panel.width, 480)
            compare(panel.height, data.ph)
            verify(findChild(picker("OutputDevicePicker"), "list").height >= 50)
        }

        function test_output_picker_texts_data() {
            return [
                { tag: "microphone", capture: true, output: false, title: "选择我的麦克风", hint: "选择当前可用的音频设备", dim: true },
                { tag: "both flags", capture: true, output: true, title: "选择我的麦克风",
                  hint: "请选择用于播放对方译声的真实输出设备", dim: false },
                { tag: "translated voice", capture: false, output: true, title: "译声播放设备",
                  hint: "请选择用于播放对方译声的真实输出设备", dim: false },
                { tag: "other side", capture: false, output: false, title: "选择对方音频", hint: "选择当前可用的音频设备", dim: true },
            ]
        }
        function test_output_picker_texts(data) {
            win.devices_controller.open_settings_device_picker(data.capture, data.output)
            const p = picker("OutputDevicePicker")
            compare(findChild(p, "title").text, data.title)
            compare(findChild(p, "hint").text, data.hint)
            compare(findChild(p, "list").first_row_muted, data.dim)
        }

        // Its popup takes no keyboard focus: the window's keys still move the highlight and
        // Escape still closes it.
        function test_output_picker_keys() {
            win.devices_controller.open_settings_device_picker(false, true)
            wait(0)
            verify(picker("OutputDevicePicker").dialog_popup.opened)
            const rows = win.devices.device_picker_rows.length
            verify(rows > 1)
            const start = win.devices.device_picker_highlight
            keyClick(Qt.Key_Down)
            compare(win.devices.device_picker_highlight, (start + 1) % rows)
            keyClick(Qt.Key_Escape)
            verify(!win.devices.device_picker_open)
            verify(!picker("OutputDevicePicker"))
        }

        // The pickers leave the keyboard on the window's picker keys; Tab and Shift+Tab walk their
        // buttons only (the output picker over the settings page, the console's picker over the
        // workspace), the focused button shows its ring, and the window's picker keys still act.
        function open_for_keys(data) {
            if (data.settings_row) {
                win.write_for_test("settings_page", WindowEnums.AudioDevicesPage)
                win.write_for_test("settings_visible", true)
                wait(0)
                const row = findChild(win.contentItem, data.settings_row)
                verify(row, data.settings_row)
                mouseClick(findChild(row, "DeviceChoiceButton"))
            } else {
                publish_all()
                win.devices_controller.open_device_picker(data.capture, data.role)
            }
            wait(0)
            verify(win.devices.device_picker_open)
            const p = picker(data.name)
            verify(p)
            return p
        }
        function test_tab_stays_in_the_picker_data() {
            return [
                { tag: "settings microphone", name: "OutputDevicePicker", settings_row: "MicrophoneChoiceRow",
                  chain: ["refresh", "done"] },
                { tag: "settings speakers", name: "OutputDevicePicker", settings_row: "SpeakerChoiceRow",
                  chain: ["refresh", "done"] },
                { tag: "settings other-side audio", name: "OutputDevicePicker", settings_row: "ListenSourceRow",
                  chain: ["refresh", "done"] },
                { tag: "console microphone", name: "CaptureSourcePicker", role: WindowEnums.ConsoleMicrophoneRole, capture: true, chain: ["refresh"] },
                { tag: "console speakers", name: "CaptureSourcePicker", role: WindowEnums.ConsoleSpeakerRole, capture: false, chain: ["refresh"] },
            ]
        }
        function test_tab_stays_in_the_picker(data) {
            const p = open_for_keys(data)
            const chain = data.chain.map((name) => findChild(p, name))
            const n = chain.length
            for (const button of chain)
                verify(!findChild(button, "focus_ring").visible)
            // Forwards twice round the chain and onto its first control, then backwards past it.
            for (let step = 0; step <= 2 * n; ++step) {
                keyClick(Qt.Key_Tab)
                const expected = chain[step % n]
                compare(win.activeFocusItem, expected, "Tab " + (step + 1))
                verify(findChild(expected, "focus_ring").visible)
                for (const other of chain)
                    if (other !== expected)
                        verify(!findChild(other, "focus_ring").visible)
            }
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(win.activeFocusItem, chain[n - 1])
            verify(win.devices.device_picker_open)
        }

        // The pickers' buttons carry a 3 px ring 3 px outside the button, with no inner gap,
        // in the window's ring colour (at least 3:1 against the card) in either theme.
        function test_button_ring_of_the_pickers_data() {
            const light = "#2F6FEB", dark = "#5A8CF0"
            return [
                { tag: "output picker refresh, light", name: "OutputDevicePicker", settings_row: "MicrophoneChoiceRow",
                  tabs: 1, button: "refresh", dark: false, colour: light },
                { tag: "output picker done, dark", name: "OutputDevicePicker", settings_row: "SpeakerChoiceRow",
                  tabs: 2, button: "done", dark: true, colour: dark },
                { tag: "console picker refresh, light", name: "CaptureSourcePicker", role: WindowEnums.ConsoleMicrophoneRole, capture: true,
                  tabs: 1, button: "refresh", dark: false, colour: light },
                { tag: "console picker refresh, dark", name: "CaptureSourcePicker", role: WindowEnums.ConsoleSpeakerRole, capture: false,
                  tabs: 1, button: "refresh", dark: true, colour: dark },
            ]
        }
        function test_button_ring_of_the_pickers(data) {
            Theme.dark_mode = data.dark
            const p = open_for_keys(data)
            for (let i = 0; i < data.tabs; ++i)
                keyClick(Qt.Key_Tab)
            const button = findChild(p, data.button)
            compare(win.activeFocusItem, button)
            const ring = findChild(button, "focus_ring")
            verify(ring.visible)
            compare(ring.border.width, 3)
            verify(Qt.colorEqual(ring.border.color, data.colour), String(ring.border.color))
            verify(!findChild(ring, "ring_gap").visible)
            compare([ring.x, ring.y, ring.width, ring.height], [-3, -3, button.width + 6, button.height + 6])
        }

        // Shift+Tab as the picker opens lands on its last button.
        function test_backtab_first_reaches_the_last_button() {
            const p = open_for_keys({ name: "OutputDevicePicker", settings_row: "MicrophoneChoiceRow" })
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(win.activeFocusItem, findChild(p, "done"))
        }

        // With a button focused the arrows still move the highlight and Escape still closes; Return
        // and Space are the focused button's.
        function test_window_keys_with_a_focused_button_data() {
            return [
                { tag: "output picker: Return on refresh", name: "OutputDevicePicker", settings_row: "MicrophoneChoiceRow",
                  tabs: 1, key: Qt.Key_Return, refreshes: 1, stays_open: true },
                { tag: "output picker: Space on done", name: "OutputDevicePicker", settings_row: "MicrophoneChoiceRow",
                  tabs: 2, key: Qt.Key_Space, refreshes: 0, stays_open: false },
                { tag: "output picker: Escape", name: "OutputDevicePicker", settings_row: "SpeakerChoiceRow",
                  tabs: 2, key: Qt.Key_Escape, refreshes: 0, stays_open: false },
                { tag: "console picker: Return on refresh", name: "CaptureSourcePicker", role: WindowEnums.ConsoleMicrophoneRole, capture: true,
                  tabs: 1, key: Qt.Key_Return, refreshes: 1, stays_open: true },
                { tag: "console picker: Escape", name: "CaptureSourcePicker", role: WindowEnums.ConsoleSpeakerRole, capture: false,
                  tabs: 1, key: Qt.Key_Escape, refreshes: 0, stays_open: false },
            ]
        }
        function test_window_keys_with_a_focused_button(data) {
            const p = open_for_keys(data)
            for (let i = 0; i < data.tabs; ++i)
                keyClick(Qt.Key_Tab)
            const focused = win.activeFocusItem
            verify(focused.objectName === "refresh" || focused.objectName === "done")
            const rows = win.devices.device_picker_rows.length
            verify(rows > 1)
            const start = win.devices.device_picker_highlight
            keyClick(Qt.Key_Down)
            compare(win.devices.device_picker_highlight, (start + 1) % rows)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(win.devices.device_picker_highlight, (start + rows - 1) % rows)
            compare(win.activeFocusItem, focused)
            calls = []
            keyClick(data.key)
            compare(calls.filter((c) => c[0].startsWith("refresh")).length, data.refreshes)
            // No row was committed by the key.
            compare(calls.filter((c) => c[0].startsWith("select")), [])
            compare(win.devices.device_picker_open, data.stays_open)
        }

        // Done keeps its own width at the panel's left inset in every mode and language, while
        // Refresh stays at the right end of the header.
        function test_output_picker_done_placement_data() {
            const modes = [
                { tag: "microphone", capture: true, output: false },
                { tag: "translated output", capture: false, output: true },
                { tag: "other-side audio", capture: false, output: false },
            ]
            const rows = []
            for (const m of modes)
                for (const english of [false, true])
                    rows.push({ tag: m.tag + (english ? " en" : " zh"), capture: m.capture,
                                output: m.output, english: english })
            return rows
        }
        function test_output_picker_done_placement(data) {
            win.write_for_test("english_ui", data.english)
            win.devices_controller.open_settings_device_picker(data.capture, data.output)
            const p = picker("OutputDevicePicker")
            const panel = findChild(p, "panel")
            const done = findChild(p, "done")
            const at = done.mapToItem(panel, 0, 0)
            compare(done.text, data.english ? "Done" : "完成")
            compare(at.x, 24)
            compare(done.width, 74)
            compare(at.y + done.height, panel.height - 24)
            const refresh = findChild(p, "refresh")
            compare(refresh.mapToItem(panel, 0, 0).x + refresh.width, 480 - 24)
        }

        function test_output_picker_buttons() {
            win.devices_controller.open_settings_device_picker(false, false)
            const p = picker("OutputDevicePicker")
            compare(findChild(p, "refresh").width, 60)
            compare(findChild(p, "done").width, 74)
            compare(findChild(p, "done").height, 36)
            calls = []
            mouseClick(findChild(p, "refresh"))
            compare(calls, [["refresh_audio_devices"]])
            verify(win.devices.device_picker_open)
            // A click on the title falls through to the backdrop.
            mouseClick(findChild(p, "title"))
            verify(!win.devices.device_picker_open)
            win.devices_controller.open_settings_device_picker(false, false)
            mouseClick(findChild(picker("OutputDevicePicker"), "done"))
            verify(!win.devices.device_picker_open)
        }
    }
}
