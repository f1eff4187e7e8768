import QtQuick
import QtTest
import Vokari.Ui

// The pickers opened from the live console's own rows, in the whole window: each opens beside the
// row that opened it, wherever the console laid that row out.
Item {
    id: scene
    width: 100
    height: 100

    Component {
        id: window_component
        MainWindow { width: 1280; height: 1000 }
    }

    TestCase {
        name: "ConsolePickers"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.visible = true
            set_state({ first_run_wizard_open: false })
            win.write_for_test("speak_input_devices", ["关闭", "USB Mic", "Headset Mic"])
            win.write_for_test("voice_output_devices", ["Speakers", "Headphones"])
            win.write_for_test("listen_sources", ["关闭", "System audio", "Zoom"])
        }
        function cleanup() {
            UiText.english = false
            Theme.dark_mode = false
        }
        function set_state(state) {
            for (const key in state)
                win.write_for_test(key, state[key])
        }
        function console_page() {
            const body = findChild(win.contentItem, "LiveSessionBody")
            verify(body, "the workspace shows the live session body")
            const page = findChild(body, "ConsoleColumn")
            verify(page, "the live console is up")
            return page
        }
        // The AudioSetupRow inside the console element named `name`.
        function row_in(name) {
            const host = findChild(console_page(), name)
            verify(host, name)
            if (host.row_item !== undefined)
                return host.row_item
            const row = findChild(host, "row")
            verify(row, name + " holds a row")
            return row
        }
        function window_rect(item) {
            const p = item.mapToItem(null, 0, 0)
            return Qt.rect(p.x, p.y, item.width, 32)
        }

        // Rows of the console and where their picker's panel lies against the row: below it for the
        // setup card's rows, above it for the meeting devices card's rows.
        function test_device_pickers_open_beside_their_rows_data() {
            return [
                { tag: "my microphone", set: {}, name: "microphone_picker", role: WindowEnums.ConsoleMicrophoneRole, below: true },
                { tag: "my speakers", set: {}, name: "speaker_picker", role: WindowEnums.ConsoleSpeakerRole, below: true },
                { tag: "meeting speaker", set: { windows_platform: true, hifi_cable_ready: true, meeting_bus_selected: true },
                  name: "HifiCableRow", role: WindowEnums.SpeakerRouteRole, below: false },
                { tag: "incoming audio", set: { windows_platform: true, hifi_cable_absent: true },
                  name: "IncomingAudioRow", role: WindowEnums.ListenSourceRole, below: false },
            ]
        }
        function test_device_pickers_open_beside_their_rows(data) {
            set_state(data.set)
            const row = row_in(data.name)
            waitForRendering(row)
            const r = window_rect(row)
            verify(r.y > 100, "the row lies inside the page, away from the top: " + r.y)
            mouseClick(row)
            compare(win.devices.device_picker_open, true)
            compare(win.devices.device_picker_role, data.role)
            const picker = findChild(win.contentItem, "CaptureSourcePicker")
            verify(picker)
            const panel = findChild(picker, "panel")
            const p = panel.mapToItem(null, 0, 0)
            compare(p.x, Math.max(Math.min(r.x, win.width - 344), 262))
            if (data.below)
                compare(p.y, r.y + 32 + 6)
            else
                compare(p.y + panel.height, r.y - 6)
        }

        // A row that moves takes its picker along: the next opening follows the new place.
        function test_a_row_that_moved_reports_its_new_place() {
            const row = row_in("microphone_picker")
            waitForRendering(row)
            const before = window_rect(row).y
            // The audio check line above the card pushes it down.
            set_state({ windows_platform: true, audio_status_text: "检查中" })
            waitForRendering(row)
            const after = window_rect(row).y
            verify(after > before, before + " -> " + after)
            mouseClick(row)
            compare(findChild(win.contentItem, "CaptureSourcePicker").anchor_y, after + 32 + 6)
        }

        // The meeting speaker's row names the route and opens its own picker, whose headphones row
        // leaves the meeting bus for the system audio. With the chosen meeting bus's cable gone the
        // row names the cable as not connected, as the window names it for the meeting app, and
        // its picker keeps the bus as the current entry, not ready; choosing it keeps the choice.
        function test_meeting_speaker_row_opens_its_route_picker_data() {
            const gone = "设备未连接 · Hi-Fi Cable Input (VB-Audio Hi-Fi Cable)"
            return [
                { tag: "hi-fi cable is the listen source", ready: true, bus: true, label: "Hi-Fi Cable",
                  rows: ["Hi-Fi Cable", "你的耳机 · 在 Vokari 中采集会议应用"], current: 0 },
                { tag: "cable ready, another source", ready: true, bus: false, label: "你的耳机 · 在 Vokari 中采集会议应用",
                  rows: ["Hi-Fi Cable", "你的耳机 · 在 Vokari 中采集会议应用"], current: 1 },
                { tag: "no cable, meeting bus chosen", ready: false, bus: true, said: gone, label: gone,
                  rows: ["Hi-Fi Cable（未就绪）", "你的耳机 · 在 Vokari 中采集会议应用"], current: 0 },
                { tag: "no cable, headphones chosen", ready: false, bus: false, label: "你的耳机 · 在 Vokari 中采集会议应用",
                  rows: ["你的耳机 · 在 Vokari 中采集会议应用"], current: 0 },
            ]
        }
        function test_meeting_speaker_row_opens_its_route_picker(data) {
            set_state({ windows_platform: true, hifi_cable_ready: data.ready, hifi_cable_absent: !data.ready,
                        meeting_bus_selected: data.bus, listen_source_label: data.said || "VokariMeetingBus" })
            const host = findChild(console_page(), "HifiCableRow")
            verify(host)
            verify(!findChild(host, "InstallHifiButton"), "the speaker row offers no install")
            const row = findChild(host, "row")
            verify(row)
            compare(row.label, data.label)
            waitForRendering(row)
            let fired = 0
            win.devices_controller.system_audio_source_requested.connect(() => ++fired)
            mouseClick(row)
            compare(win.devices.device_picker_role, WindowEnums.SpeakerRouteRole)
            compare(row.expanded, true)
            compare(Array.from(win.devices.device_picker_rows), data.rows)
            compare(win.devices.device_picker_highlight, data.current)
            if (data.rows.length > 1) {
                // The first row asks for the meeting bus only while its cable is ready.
                let bus = 0
                win.devices_controller.meeting_bus_source_requested.connect(() => ++bus)
                win.devices_controller.choose_device(0)
                compare([bus, fired], [data.ready ? 1 : 0, 0])
                verify(!win.devices.device_picker_open)
                mouseClick(row)
                verify(win.devices.device_picker_open)
            }
            win.devices_controller.choose_device(data.rows.length - 1)
            compare(fired, 1)
        }

        function test_region_picker_opens_below_the_route_row() {
            set_state({ signed_in: true, access_mode: WindowEnums.Managed })
            const row = row_in("route_picker")
            waitForRendering(row)
            const r = window_rect(row)
            verify(r.y > 100, "the row lies inside the page: " + r.y)
            mouseClick(row)
            compare(win.service_page.region_picker_open, true)
            const region = findChild(win.contentItem, "RegionPicker")
            verify(region)
            const card = findChild(region, "card")
            const c = card.mapToItem(null, 0, 0)
            compare(c.x, r.x)
            compare(c.y, r.y + 32 + 4)
        }

        // The measured latencies read under the node rows, which keep their place.
        function test_region_picker_shows_the_latency_line_under_its_rows() {
            set_state({ signed_in: true, access_mode: WindowEnums.Managed })
            const row = row_in("route_picker")
            waitForRendering(row)
            mouseClick(row)
            const region = findChild(win.contentItem, "RegionPicker")
            verify(region)
            const card = findChild(region, "card")
            const line = findChild(region, "latency_line")
            const text = findChild(region, "latency_text")
            verify(line && text)
            compare(text.text, "尚无节点延迟测量结果")
            compare(card.height, 132)
            const c = card.mapToItem(null, 0, 0)
            const l = line.mapToItem(null, 0, 0)
            compare(l.x, c.x)
            compare(l.y, c.y + card.height + 4)
            verify(line.visible)
            win.write_for_test("node_latency_text", "上海 42 ms · 新加坡 180 ms")
            compare(text.text, "上海 42 ms · 新加坡 180 ms")
        }

        // The voice chip of the service row drops its list below itself, as the settings' voice
        // fields do, instead of centring it in the window.
        function test_voice_picker_opens_below_the_voice_chip() {
            set_state({ service_provider: 0 })
            const row = row_in("voice_picker")
            waitForRendering(row)
            verify(row.enabled, "the voice chip is usable with Doubao")
            const r = window_rect(row)
            verify(r.y > 100, "the row lies inside the page: " + r.y)
            mouseClick(row)
            compare(win.devices.list_overlay_open, true)
            const list = findChild(win.contentItem, "ListOverlay")
            verify(list)
            compare(list.anchored, true)
            const panel = findChild(list, "panel")
            const p = panel.mapToItem(null, 0, 0)
            compare(p.x, Math.min(Math.max(r.x, 10), win.width - panel.width - 10))
            compare(p.y, r.y + 32 + 4)
        }
    
        // The option row of the open device picker that reads `label`.
        function option_row(label) {
            const list = findChild(findChild(win.contentItem, "CaptureSourcePicker"), "list")
            const walk = (item) => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.label === label && child.selected !== undefined)
                        return child
                    const found = walk(child)
                    if (found)
                        return found
                }
                return null
            }
            return walk(list)
        }

        // A choice made with the mouse hands the focus back to its row (every row that opens a
        // picker) without a ring; a key
        // press shows it, and a later press on empty space hides it again.
        function test_mouse_choice_leaves_no_ring_data() {
            return [
                { tag: "my microphone", name: "microphone_picker", choice: "USB Mic", english: false, dark: true },
                { tag: "my speakers", name: "speaker_picker", choice: "Headphones", english: true, dark: false },
                { tag: "meeting speaker", name: "HifiCableRow", choice: "Hi-Fi Cable", english: true, dark: true,
                  set: { windows_platform: true, hifi_cable_ready: true, meeting_bus_selected: true } },
                { tag: "incoming audio", name: "IncomingAudioRow", choice: "Zoom", english: false, dark: false,
                  set: { windows_platform: true, hifi_cable_absent: true } },
            ]
        }
        // Choosing the meeting bus starts a cable check that holds the start back and greys the row
        // for its length: the focus the choice hands back returns with the row, unless another
        // control took it meanwhile.
        function test_focus_comes_back_after_the_check_a_choice_starts_data() {
            return [
                { tag: "nothing else focused", elsewhere: false },
                { tag: "another control took it", elsewhere: true },
            ]
        }
        function test_focus_comes_back_after_the_check_a_choice_starts(data) {
            set_state({ windows_platform: true, hifi_cable_ready: true, meeting_bus_selected: true })
            const row = row_in("HifiCableRow")
            waitForRendering(row)
            const hold = () => set_state({ start_pending: true })
            win.devices_controller.meeting_bus_source_requested.connect(hold)
            mouseClick(row)
            verify(win.devices.device_picker_open)
            mouseClick(option_row("Hi-Fi Cable"))
            win.devices_controller.meeting_bus_source_requested.disconnect(hold)
            verify(!win.devices.device_picker_open)
            verify(win.session.start_pending)
            const keys = findChild(row, "keys")
            verify(!keys.activeFocus)
            const other = row_in("microphone_picker")
            if (data.elsewhere)
                findChild(other, "keys").forceActiveFocus(Qt.TabFocusReason)
            set_state({ start_pending: false })
            tryVerify(() => row.enabled)
            compare(keys.activeFocus, !data.elsewhere)
            compare(findChild(other, "keys").activeFocus, data.elsewhere)
        }

        function test_mouse_choice_leaves_no_ring(data) {
            set_state(data.set || {})
            UiText.english = data.english
            Theme.dark_mode = data.dark
            const row = row_in(data.name)
            waitForRendering(row)
            mouseClick(row)
            verify(win.devices.device_picker_open)
            const option = option_row(data.choice)
            verify(option, data.choice)
            mouseClick(option)
            verify(!win.devices.device_picker_open)
            const keys = findChild(row, "keys")
            const ring = findChild(row, "focus_ring")
            tryVerify(() => keys.activeFocus, 5000, "the row has the focus back")
            verify(!ring.visible, "no ring after a mouse choice")
            keyClick(Qt.Key_Shift)
            verify(ring.visible, "a key press shows the ring")
            mouseClick(win.contentItem, win.width - 4, win.height - 4)
            verify(!ring.visible, "a press elsewhere hides it")
        }
}
}
