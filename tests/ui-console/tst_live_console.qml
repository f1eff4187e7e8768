import QtQuick
import QtTest
import Vokari.Ui

// The live console on the real window component: which sections exist in which state, the column
// and card geometry, the audio routes row in both themes and languages, scrolling, and the
// connection-lost notice's actions.
Item {
    id: scene
    width: 1000
    height: 900

    Component {
        id: window_component
        MainWindow {}
    }
    Component {
        id: console_component
        LiveConsole { width: 1000; height: 900 }
    }

    TestCase {
        name: "LiveConsole"
        when: windowShown

        property var win
        property var page
        property var fired: []

        function init() {
            win = createTemporaryObject(window_component, scene)
            page = createTemporaryObject(console_component, scene, { window: win })
            fired = []
            // The start and the stop are the session controller's signals, the rest the window's callbacks.
            win.session_controller.start_requested.connect(() => fired.push("start_clicked"))
            win.session_controller.stop_requested.connect(() => fired.push("stop_translation"))
            win.devices_controller.device_refresh_requested.connect(() => fired.push("refresh_audio_devices"))
        }
        function cleanup() {
            Theme.dark_mode = false
        }
        function set_state(state) {
            for (const key in state)
                win.write_for_test(key, state[key])
        }
        function shown(name) {
            const slot = findChild(page, name)
            verify(slot, name)
            return slot.active
        }

        readonly property var sections: ["ConnectionLostNoticeHost", "NoticeSpacer", "WindowsAudioCheckPanel",
            "SetupTipsPanel", "HifiCableSuggestion", "HeadphonesHint", "SetKeyButton", "RoutesRowButton", "ServicePanel",
            "MissingApiKeyNotice", "PricingPanel", "MultiOutputRoutingPanel", "VoiceSettingsErrorText", "ConsoleSetupBlock",
            "HeadphonesAdvice", "DeviceCopyButton", "HifiCableRow", "ListenSourceLabel", "IncomingAudioRow"]

        // Each row: the state on top of a fresh window, and the sections that exist (all others do not).
        function test_sections_data() {
            return [
                { tag: "personal, other platform, signed out", set: {},
                  on: ["SetupTipsPanel", "HeadphonesAdvice", "DeviceCopyButton", "ListenSourceLabel"] },
                { tag: "connection failed", set: { session_phase: WindowEnums.Failed },
                  on: ["ConnectionLostNoticeHost", "NoticeSpacer", "SetupTipsPanel", "HeadphonesAdvice", "DeviceCopyButton",
                       "ListenSourceLabel"] },
                { tag: "windows personal", set: { windows_platform: true, audio_status_text: "检查中", hifi_cable_absent: true },
                  on: ["WindowsAudioCheckPanel", "SetupTipsPanel", "HifiCableSuggestion", "HeadphonesHint", "ConsoleSetupBlock",
                       "HifiCableRow", "IncomingAudioRow"] },
                { tag: "windows, hi-fi route complete", set: { windows_platform: true, hifi_cable_ready: true, meeting_bus_selected: true },
                  on: ["SetupTipsPanel", "HeadphonesHint", "ConsoleSetupBlock", "HifiCableRow"] },
                { tag: "windows venue", set: { windows_platform: true, session_mode: 2, hifi_cable_absent: true,
                                               virtual_cable_missing: true, voice_settings_error: "音色不可用" },
                  on: ["MultiOutputRoutingPanel", "ListenSourceLabel"] },
                { tag: "missing devices", set: { virtual_cable_missing: true },
                  on: ["SetupTipsPanel", "RoutesRowButton", "HeadphonesAdvice", "DeviceCopyButton", "ListenSourceLabel"] },
                { tag: "voice settings error", set: { voice_settings_error: "音色不可用" },
                  on: ["SetupTipsPanel", "VoiceSettingsErrorText", "HeadphonesAdvice", "DeviceCopyButton", "ListenSourceLabel"] },
                { tag: "signed in, managed", set: { signed_in: true, access_mode: WindowEnums.Managed },
                  on: ["SetupTipsPanel", "ServicePanel", "PricingPanel", "HeadphonesAdvice", "DeviceCopyButton", "ListenSourceLabel"] },
                { tag: "signed in, own key missing", set: { signed_in: true, access_mode: WindowEnums.PersonalKey, personal_key_ready: false },
                  on: ["SetupTipsPanel", "ServicePanel", "MissingApiKeyNotice", "SetKeyButton", "HeadphonesAdvice",
                       "DeviceCopyButton", "ListenSourceLabel"] },
                { tag: "signed in, own key stored for this service",
                  set: { signed_in: true, access_mode: WindowEnums.PersonalKey, personal_key_ready: true, service_provider: 1,
                         provider_flags: [false, true, false, false] },
                  on: ["SetupTipsPanel", "ServicePanel", "HeadphonesAdvice", "DeviceCopyButton", "ListenSourceLabel"] },
                { tag: "signed in, key stored for another service",
                  set: { signed_in: true, access_mode: WindowEnums.PersonalKey, personal_key_ready: true, service_provider: 1,
                         provider_flags: [true, false, false, false] },
                  on: ["SetupTipsPanel", "ServicePanel", "MissingApiKeyNotice", "HeadphonesAdvice", "DeviceCopyButton",
                       "ListenSourceLabel"] },
                { tag: "venue qwen with own key, workspace refused",
                  set: { session_mode: 2, signed_in: true, access_mode: WindowEnums.PersonalKey, venue_key_ready: true,
                         venue_service_provider: 3, workspace_save_state: WindowEnums.Invalid,
                         provider_flags: [false, false, false, true] },
                  on: ["ServicePanel", "SetKeyButton", "MultiOutputRoutingPanel", "DeviceCopyButton", "ListenSourceLabel"] },
                { tag: "venue qwen with own key, workspace saved",
                  set: { session_mode: 2, signed_in: true, access_mode: WindowEnums.PersonalKey, venue_key_ready: true,
                         venue_service_provider: 3, workspace_save_state: WindowEnums.Saved,
                         provider_flags: [false, false, false, true] },
                  on: ["ServicePanel", "MultiOutputRoutingPanel", "DeviceCopyButton", "ListenSourceLabel"] },
                { tag: "venue without its key, personal key ready",
                  set: { session_mode: 2, signed_in: true, access_mode: WindowEnums.PersonalKey, venue_key_ready: false,
                         personal_key_ready: true, venue_service_provider: 0, provider_flags: [false, false, false, true] },
                  on: ["ServicePanel", "MissingApiKeyNotice", "SetKeyButton", "MultiOutputRoutingPanel", "DeviceCopyButton",
                       "ListenSourceLabel"] }
            ]
        }
        function test_sections(row) {
            set_state(row.set)
            for (const name of sections)
                compare(shown(name), row.on.indexOf(name) >= 0, name)
            // Each divider comes with the entry after it; the card is exactly as tall as its children.
            const card = findChild(page, "SessionSetupCard")
            const optional = ["ServicePanel", "MissingApiKeyNotice", "PricingPanel"].filter(n => shown(n)).length
            compare(card.height, 211 + 52 * optional)
            const devices = findChild(page, "MeetingDevicesCard")
            compare(devices.height, shown("IncomingAudioRow") ? 158 : 106)
        }

        function test_column_geometry_data() {
            return [
                { tag: "700", width: 700, column_x: 0, row_x: 32, content: 636, card_row: 634 },
                { tag: "1000", width: 1000, column_x: 120, row_x: 152, content: 696, card_row: 694 },
                { tag: "500", width: 500, column_x: 0, row_x: 32, content: 436, card_row: 434 }
            ]
        }
        function test_column_geometry(row) {
            page.width = row.width
            compare(page.column_x, row.column_x)
            compare(page.content_width, row.content)
            compare(page.card_row_width, row.card_row)
            const column = findChild(page, "ConsoleColumn")
            compare(column.x, row.row_x)
            compare(findChild(page, "ConsoleIntro").width, row.content)
            compare(findChild(page, "MicrophoneRow").width, row.card_row)
            // The setup card's rows start 1, 54, 107 and 159 px below its top.
            const card = findChild(page, "SessionSetupCard")
            waitForRendering(page)
            compare(findChild(card, "MicrophoneRow").mapToItem(card, 0, 0).y, 1)
            compare(findChild(card, "SpeakerRow").mapToItem(card, 0, 0).y, 54)
            compare(findChild(card, "ServiceRow").mapToItem(card, 0, 0).y, 107)
            compare(findChild(card, "AudioRoutesRow").mapToItem(card, 0, 0).y, 159)
            // The status marks keep 16 px from the card's inside right edge.
            const mark = findChild(card, "service_mark")
            compare(mark.mapToItem(card, 0, 0).x + 18, 1 + row.card_row - 16)
        }

        function test_routes_row_data() {
            return [
                { tag: "venue", set: { session_mode: 2, venue_routes_ready: true, virtual_cable_missing: true,
                                       venue_language_options: ["中文"], venue_language_index: 0, venue_target_language_index: -1 },
                  zh_title: "口译方向", en_title: "Direction", secondary: false, ready: true, venue: true },
                { tag: "windows ready", set: { windows_platform: true }, zh_title: "虚拟声卡", en_title: "Virtual devices",
                  zh: "双向 Windows 音频路由已就绪", en: "Two-way Windows audio routes ready", secondary: false, ready: true },
                { tag: "windows missing", set: { windows_platform: true, virtual_cable_missing: true },
                  zh_title: "虚拟声卡", en_title: "Virtual devices", zh: "内置音频组件尚未安装",
                  en: "Bundled audio component is not installed", secondary: true, ready: false },
                { tag: "other ready", set: {}, zh_title: "虚拟声卡", en_title: "Virtual devices",
                  zh: "VokariVirtualMic · VokariMeetingBus", en: "VokariVirtualMic · VokariMeetingBus", secondary: false, ready: true },
                { tag: "other missing", set: { virtual_cable_missing: true }, zh_title: "虚拟声卡", en_title: "Virtual devices",
                  zh: "未安装，会议里无法听到译声", en: "Not installed; the meeting can't hear translations", secondary: true,
                  ready: false },
                { tag: "linux ready", set: { windows_platform: true, linux_platform: true }, zh_title: "虚拟声卡",
                  en_title: "Virtual devices", zh: "双向音频路由已就绪", en: "Two-way audio routes ready", secondary: false,
                  ready: true }
            ]
        }
        function test_routes_row(row) {
            set_state(row.set)
            const routes = findChild(page, "AudioRoutesRow")
            const status = findChild(routes, "routes_status"), title = findChild(routes, "routes_title")
            for (const dark of [false, true]) {
                for (const english of [false, true]) {
                    Theme.dark_mode = dark
                    win.write_for_test("english_ui", english)
                    const where = row.tag + (dark ? " dark" : " light") + (english ? " en" : " zh")
                    compare(title.text, english ? row.en_title : row.zh_title, where)
                    if (row.venue)
                        compare(status.text, "中文 → " + (english ? "Choose a target language" : "请选择目标语言"), where)
                    else
                        compare(status.text, english ? row.en : row.zh, where)
                    const primary = dark ? "#ececec" : "#111111", secondary = dark ? "#a1a1a1" : "#6b6b6b"
                    compare(status.color.toString(), row.secondary ? secondary : primary, where)
                    compare(title.color.toString(), secondary, where)
                    compare(routes.routes_ok, row.ready, where)
                    const mark = findChild(routes, row.ready ? "check_mark" : "alert_mark")
                    verify(mark, where)
                    compare(mark.stroke_color.toString(), row.ready ? (dark ? "#3ec46d" : "#17a34a") : (dark ? "#e8c14a" : "#7f6423"), where)
                }
            }
            compare(status.elide, Text.ElideRight)
        }

        // No sound server answered the last detection: the row says what the audio page says, and
        // neither it nor the note offers to install a cable that may well be there.
        function test_routes_row_while_no_sound_server_answers() {
            set_state({ windows_platform: true, linux_platform: true, virtual_cable_missing: true })
            const routes = findChild(page, "AudioRoutesRow")
            const status = findChild(routes, "routes_status"), note = findChild(page, "MeetingNote")
            verify(routes.button_shown, "a missing cable offers its install")
            win.write_for_test("english_ui", true)
            compare(note.text, "Install the bundled audio component to send translated speech into calls")
            set_state({ cables_unchecked: true, virtual_driver_status_text: "Not ready",
                        virtual_driver_detail_text: "Cannot connect to the sound server (PulseAudio); make sure it is running" })
            compare(status.text, "Not ready: Cannot connect to the sound server (PulseAudio); make sure it is running")
            verify(!routes.button_shown)
            verify(!shown("RoutesRowButton"))
            compare(routes.routes_ok, false)
            verify(!note.text.includes("Install"), note.text)
            win.write_for_test("english_ui", false)
            set_state({ virtual_driver_status_text: "待就绪", virtual_driver_detail_text: "无法连接声音服务（PulseAudio），请确认它正在运行" })
            compare(status.text, "待就绪：无法连接声音服务（PulseAudio），请确认它正在运行")
            set_state({ cables_unchecked: false })
            verify(routes.button_shown, "a detection that answers tells again")
        }

        function test_setup_rows() {
            set_state({ speak_input_devices: ["关闭", "USB Mic"], speak_input_index: 0, access_mode: WindowEnums.PersonalKey,
                        service_provider: 1 })
            const mic = findChild(page, "microphone_picker")
            compare(mic.label, "关闭")
            compare(mic.detail, "不翻译我说的话")
            compare(findChild(page, "microphone_mark").visible, false)
            win.write_for_test("speak_input_index", 5)
            compare(mic.label, "", "a row out of range reads empty")
            const route = findChild(page, "route_picker")
            compare(route.label, "个人 API · 直连")
            compare(route.row_enabled, false)
            win.write_for_test("english_ui", true)
            compare(route.label, "Personal API · direct")
            const voice = findChild(page, "voice_picker")
            compare(voice.row_enabled, false, "Gemini has no voices")
            win.write_for_test("service_provider", 0)
            compare(voice.row_enabled, true)
            voice.clicked()
            compare(win.devices.list_overlay_open, true)
            compare(win.devices.list_overlay_kind, WindowEnums.HostedPanel)
            voice.clicked()
            compare(win.devices.list_overlay_open, false)
            // The microphone row opens the picker for role 1; a second click closes it.
            mic.clicked()
            compare(win.devices.device_picker_open, true)
            compare(win.devices.device_picker_role, WindowEnums.ConsoleMicrophoneRole)
            compare(mic.active, true)
            mic.clicked()
            compare(win.devices.device_picker_open, false)
            compare(mic.focus_requested, true)
        }

        // The voice half of the service row is narrow: a voice's name that does not fit one line
        // goes on in a second line inside the row's 32 px instead of being cut; a short one stays
        // on one line, centred.
        function test_a_long_voice_name_wraps_in_its_half_row_data() {
            return [
                { tag: "long", voice: "Clone input voice in real time", lines: 2 },
                { tag: "short", voice: "VV", lines: 1 },
            ]
        }
        function test_a_long_voice_name_wraps_in_its_half_row(data) {
            set_state({ service_provider: 0, english_ui: true, doubao_voice_options: [data.voice], doubao_voice_index: 0 })
            const voice = findChild(page, "voice_picker")
            compare(voice.label, "Voice · " + data.voice)
            const text = findChild(voice, "label")
            // A console narrow enough that the long name no longer fits beside the route.
            for (let width = 1000; width > 500 && voice.preferred_width <= voice.row_width; width -= 50)
                page.width = width
            if (data.lines === 2)
                verify(voice.preferred_width > voice.row_width, "the label overflows one line")
            compare(text.truncated, false)
            compare(text.lineCount, data.lines)
            verify(text.contentHeight <= 32, "inside the row: " + text.contentHeight)
            compare(voice.height, 32)
        }

        // Retry starts again; it never stops a session that is still marked active.
        function test_retry_starts_and_never_stops() {
            set_state({ routes_ready: true, access_mode: WindowEnums.Managed, session_phase: WindowEnums.Failed })
            const host = findChild(page, "ConnectionLostNoticeHost").item
            win.write_for_test("session_active", true)
            host.retry()
            compare(fired, ["start_clicked"])
            compare(win.session.session_active, true)
            compare(win.session.session_phase, WindowEnums.Connecting)
        }

        function test_check_service_opens_the_settings_on_page_0() {
            set_state({ session_phase: WindowEnums.Failed, settings_page: 3 })
            findChild(page, "ConnectionLostNoticeHost").item.check_service()
            compare(win.settings.settings_page, 0)
            compare(win.settings.settings_visible, true)
        }

        // The failure's kind frames the notice: its title, its second button and where that
        // leads; only a failed connection reads as one.
        function test_the_notice_says_what_kind_of_failure_it_was_data() {
            return [
                { tag: "connection", kind: WindowEnums.CauseConnection, zh: "无法连接到 {}", en: "Couldn't connect to {}",
                  button: "Check service and key", page: WindowEnums.ServicePage },
                { tag: "unknown", kind: WindowEnums.CauseUnknown, zh: "无法连接到 {}", en: "Couldn't connect to {}",
                  button: "Check service and key", page: WindowEnums.ServicePage },
                { tag: "devices", kind: WindowEnums.CauseDevices, zh: "音频设备不可用", en: "An audio device isn't available",
                  button: "Check audio devices", page: WindowEnums.AudioDevicesPage },
                { tag: "account", kind: WindowEnums.CauseAccount, zh: "账号暂时无法继续翻译", en: "Your account can't continue translating",
                  button: "View account", page: WindowEnums.AccountPage },
                { tag: "service", kind: WindowEnums.CauseService, zh: "{} 结束了本场翻译", en: "{} ended this session",
                  button: "Check service and key", page: WindowEnums.ServicePage },
                { tag: "settings", kind: WindowEnums.CauseServiceSettings, zh: "{} 未接受当前设置", en: "{} didn't accept your settings",
                  button: "Check service and key", page: WindowEnums.ServicePage },
                { tag: "limit", kind: WindowEnums.CauseSessionLimit, zh: "本场翻译已结束", en: "This session has ended", button: "" },
                // A node that drains or is full turns the session away for now: no key is wrong.
                { tag: "unavailable", kind: WindowEnums.CauseUnavailable, zh: "{} 暂时无法接受本场翻译",
                  en: "{} can't take this session right now", button: "" },
                // The node chosen cannot serve the session: another node helps, not the key; it is
                // chosen on the service row beside the card.
                { tag: "node", kind: WindowEnums.CauseNode, zh: "所选翻译节点不可用", en: "The selected translation node isn't available",
                  button: "" },
                // The service went silent and the program ended the session: Retry, no key check.
                { tag: "no answer", kind: WindowEnums.CauseNoAnswer, zh: "{} 没有回应", en: "{} stopped answering", button: "" },
                // On the Vokari service no key is the user's: Retry alone, the title says what happened.
                { tag: "managed, lost", kind: WindowEnums.CauseConnectionLost, zh: "与 {} 的连接已中断", en: "The connection to {} was lost",
                  button: "" },
                { tag: "managed, never reached", kind: WindowEnums.CauseNoConnection, zh: "无法连接到 {}", en: "Couldn't connect to {}",
                  button: "" },
                // A refused certificate: the network may intercept; Retry alone, no key is to blame.
                { tag: "unverified", kind: WindowEnums.CauseUnverified, zh: "无法验证 {} 的身份", en: "Couldn't verify the identity of {}",
                  button: "" },
                // One's own key: a connection that ran was lost, and the key stays worth a look.
                { tag: "own key, lost", kind: WindowEnums.CauseOwnKeyConnectionLost, zh: "与 {} 的连接已中断",
                  en: "The connection to {} was lost", button: "Check service and key", page: WindowEnums.ServicePage },
            ]
        }
        function test_the_notice_says_what_kind_of_failure_it_was(data) {
            set_state({ session_phase: WindowEnums.Failed, settings_page: 2 })
            win.write_for_test("session_stopped_advice", data.kind)
            const notice = findChild(page, "ConnectionLostNoticeHost").item
            for (const english of [false, true]) {
                UiText.english = english
                win.write_for_test("english_ui", english)
                const name = win.history.active_service_name
                compare(findChild(notice, "title").text, (english ? data.en : data.zh).replace("{}", name))
            }
            // Retrying the same node that is not offered can never help: that card leaves it out.
            compare(findChild(notice, "retry_button").visible, data.kind !== WindowEnums.CauseNode)
            const button = findChild(notice, "service_button")
            compare(button.visible, data.button !== "")
            if (data.button === "") {
                UiText.english = false
                return
            }
            compare(button.label, data.button)
            UiText.english = false
            win.write_for_test("english_ui", false)
            mouseClick(button)
            compare(win.settings.settings_page, data.page)
            compare(win.settings.settings_visible, true)
        }

        // With its line cleared (the device came back), the card's body still fits its title; a
        // line that stands is shown as it is.
        function test_the_notice_body_fits_the_failure_data() {
            return [
                { tag: "devices, line cleared", kind: WindowEnums.CauseDevices, error: "",
                  zh: "所需的音频设备不可用", en: "An audio device the session needs wasn't available" },
                { tag: "connection, line cleared", kind: WindowEnums.CauseConnection, error: "",
                  zh: "网络中断或服务暂时不可用", en: "The network dropped or the service is unavailable" },
                { tag: "devices, line stands", kind: WindowEnums.CauseDevices, error: "扬声器不可用",
                  zh: "扬声器不可用", en: "扬声器不可用" },
            ]
        }
        function test_the_notice_body_fits_the_failure(data) {
            set_state({ session_phase: WindowEnums.Failed, session_error_text: data.error })
            win.write_for_test("session_stopped_advice", data.kind)
            const notice = findChild(page, "ConnectionLostNoticeHost").item
            for (const english of [false, true]) {
                UiText.english = english
                win.write_for_test("english_ui", english)
                const body = findChild(notice, "body").text
                verify(body.startsWith(english ? data.en : data.zh), body)
                if (data.kind === "devices")
                    verify(!body.includes(english ? "network" : "网络"), body)
            }
            UiText.english = false
            win.write_for_test("english_ui", false)
        }

        // A failed start says its sentence in one place at a time: the translation-stopped dialog
        // while it is up, the console's card once it is closed; the card keeps its title and
        // buttons meanwhile.
        function test_the_failure_is_said_once_while_the_dialog_says_it() {
            set_state({ session_phase: WindowEnums.Failed, session_error_text: "豆包拒绝了密钥" })
            win.write_for_test("session_stopped_advice", WindowEnums.CauseServiceSettings)
            const notice = findChild(page, "ConnectionLostNoticeHost").item
            const body = findChild(notice, "body")
            compare(body.visible, true)
            compare(body.text, "豆包拒绝了密钥")
            const open_height = notice.height
            win.write_for_test("session_stopped_visible", true)
            compare(body.visible, false)
            verify(notice.height < open_height)
            verify(findChild(notice, "title").text !== "")
            compare(findChild(notice, "retry_button").visible, true)
            win.write_for_test("session_stopped_visible", false)
            compare(body.visible, true)
            compare(body.text, "豆包拒绝了密钥")
            compare(notice.height, open_height)
        }

        // "Setup tips" ends at the card's right edge in both languages, as wide as its title
        // and a margin; the heading keeps the rest of the row.
        // The one-line rows above and below the cards start at the cards' left edge and end at their
        // right edge (their page x 32 is the column's own margin, not one more inside it).
        function test_setup_lines_span_the_cards_data() {
            return [
                { tag: "windows at 1000", width: 1000, set: { windows_platform: true, audio_status_text: "检查中", hifi_cable_absent: true },
                  lines: ["WindowsAudioCheckPanel", "HifiCableSuggestion"] },
                { tag: "windows at 500", width: 500, set: { windows_platform: true, audio_status_text: "检查中", hifi_cable_absent: true },
                  lines: ["WindowsAudioCheckPanel", "HifiCableSuggestion"] },
                { tag: "other platforms at 1000", width: 1000, set: {}, lines: ["HeadphonesAdvice"] },
                { tag: "other platforms at 500", width: 500, set: {}, lines: ["HeadphonesAdvice"] },
            ]
        }
        function test_setup_lines_span_the_cards(row) {
            page.width = row.width
            set_state(row.set)
            const card = findChild(page, "SessionSetupCard")
            for (const name of row.lines) {
                const slot = findChild(page, name)
                tryVerify(() => slot.item !== null, 5000, name)
                const line = slot.item
                compare(line.mapToItem(card, 0, 0).x, 0, name)
                compare(line.width, card.width, name)
            }
        }

        function test_setup_tips_sit_at_the_cards_right_edge() {
            for (const english of [false, true]) {
                UiText.english = english
                win.write_for_test("english_ui", english)
                waitForRendering(page)
                const tips = findChild(page, "SetupTipsPanel")
                const card = findChild(page, "SessionSetupCard")
                const row = findChild(page, "ConsoleHeadingRow")
                verify(tips.item, "tips shown")
                compare(tips.x + tips.width, row.width, english)
                compare(row.mapToItem(card, row.width, 0).x, card.width, english)
                compare(tips.width, tips.item.preferred_width, english)
                verify(tips.width <= 110, "no wide cell: " + tips.width)
                const heading = findChild(page, "ConsoleHeading")
                compare(heading.width, row.width - tips.width, english)
            }
            UiText.english = false
        }

        function test_setup_tips_scroll_the_page() {
            page.height = 300
            const view = findChild(page, "console_view")
            waitForRendering(page)
            verify(view.contentHeight > 300)
            view.contentY = 100
            win.write_for_test("setup_tips_open", true)
            compare(view.contentY, 0)
            win.write_for_test("setup_tip_index", 1)
            compare(view.contentY, view.contentHeight - 300)
            win.write_for_test("setup_tip_index", 2)
            compare(view.contentY, 0)
        }

        // A wheel notch moves the console one 48 px step, not the few pixels of the toolkit's flick,
        // and the card rectangle the tour points at follows the move.
        function test_wheel_notch_moves_the_console_one_step() {
            page.height = 300
            const view = findChild(page, "console_view")
            waitForRendering(page)
            verify(view.contentHeight > 400)
            const card_y = () => page.devices_card.mapToItem(null, 0, 0).y
            const before = card_y()
            mouseWheel(view, 500, 150, 0, -120)
            compare(view.contentY, 48)
            compare(card_y(), before - 48)
            mouseWheel(view, 500, 150, 0, 240)
            compare(view.contentY, 0)
        }

        function test_windows_uses_its_own_scroll_bar() {
            page.height = 300
            waitForRendering(page)
            const view = findChild(page, "console_view")
            compare(findChild(page, "ConsoleScrollBarHost").active, false)
            compare(view.width, 1000)
            win.write_for_test("windows_platform", true)
            compare(findChild(page, "ConsoleScrollBarHost").active, true)
            compare(view.width, 985, "the viewport leaves the bar its 15 px")
            page.height = 2000
            compare(findChild(page, "ConsoleScrollBarHost").active, false)
            compare(view.width, 1000)
        }

        // The tour's first step points at the microphone and speaker rows, not at the whole card,
        // whose bottom holds the service and the balance: a card below the target stands right
        // under the speaker row.
        function test_devices_card_rectangle_is_published() {
            waitForRendering(page)
            const card = findChild(page, "SessionSetupCard")
            const speaker = findChild(card, "SpeakerRow")
            const rows = page.devices_card
            compare(rows.objectName, "device_rows")
            compare(rows.mapToItem(card, 0, 0).y, 0)
            compare(rows.width, 696)
            compare(rows.height, 106)
            compare(speaker.mapToItem(card, 0, speaker.height).y, rows.height)
            verify(rows.height < card.height)
        }

        // At the window's smallest width (980 px less the 252 px sidebar) the meeting-speaker row
        // reads whole in both languages, with the Hi-Fi Cable and with the headphones route.
        function test_meeting_speaker_row_reads_whole_at_the_smallest_window_data() {
            return [
                { tag: "headphones en", english: true, hifi: false },
                { tag: "headphones zh", english: false, hifi: false },
                { tag: "hifi en", english: true, hifi: true },
            ]
        }
        function test_meeting_speaker_row_reads_whole_at_the_smallest_window(data) {
            page.width = 728
            set_state({ windows_platform: true, english_ui: data.english, hifi_cable_ready: data.hifi,
                        meeting_bus_selected: data.hifi })
            const row = findChild(findChild(page, "HifiCableRow"), "row")
            verify(row)
            const label = findChild(row, "label")
            tryVerify(() => label.text !== "")
            compare(label.text, data.hifi ? "Hi-Fi Cable" : win.devices.headphones_capture_label)
            verify(!label.truncated, label.text + " " + label.width)
            compare(row.Accessible.name, label.text)
        }

        function test_meeting_card_texts() {
            set_state({ windows_platform: true, speak_input_label: "VokariVirtualMic" })
            compare(findChild(page, "meeting_mic_title").text, "会议麦克风")
            compare(findChild(page, "meeting_speaker_title").text, "会议扬声器")
            compare(findChild(page, "meeting_device_name").text, "VokariVirtualMic")
            compare(findChild(page, "MeetingNote").text, "在会议软件（Zoom、腾讯会议等）的音频设置里选择")
            win.write_for_test("virtual_cable_missing", true)
            compare(findChild(page, "MeetingNote").text, "安装内置音频组件，即可把译声送进会议")
            compare(findChild(page, "meeting_mic_title").text, "会议麦克风")
            win.write_for_test("english_ui", true)
            compare(findChild(page, "meeting_mic_title").text, "Meeting mic")
            set_state({ session_mode: 2, venue_speak_input_label: "Mixer In" })
            compare(findChild(page, "meeting_mic_title").text, "Capture device")
            compare(findChild(page, "meeting_device_name").text, "Mixer In")
        }
    }
}
