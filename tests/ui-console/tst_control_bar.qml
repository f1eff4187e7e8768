import QtQuick
import QtTest
import Vokari.Ui

// The live control bar on the real window component: the session button's states in both themes
// and languages, the mode hint, the device chips, the keys and the refused start.
Item {
    id: scene
    width: 1000
    height: 200

    Component {
        id: window_component
        MainWindow {}
    }
    Component {
        id: host_component
        Item { width: 1000; height: 100 }
    }
    Component {
        id: probe_component
        Text {
            // How wide the last line is, as the hint lays it out.
            property real last_line_width: 0
            onLineLaidOut: line => { if (line.isLast) last_line_width = line.implicitWidth }
            font.pixelSize: 12
            lineHeight: 18
            lineHeightMode: Text.FixedHeight
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
    Component {
        id: bar_component
        ControlBar { width: 1000 }
    }

    TestCase {
        name: "ControlBar"
        when: windowShown

        property var win
        property var bar
        property var fired: []

        function init() {
            win = createTemporaryObject(window_component, scene)
            bar = createTemporaryObject(bar_component, scene, { window: win })
            bar.device_picker_opening.connect(hand_over)
            fired = []
            // The starts and stops are the session and venue controllers' signals, the rest the window's callbacks.
            win.session_controller.start_requested.connect(() => fired.push("start_clicked"))
            win.venue_controller.venue_start_requested.connect(() => fired.push("start_venue"))
            win.session_controller.stop_requested.connect(() => fired.push("stop_translation"))
            win.venue_controller.venue_stop_requested.connect(() => fired.push("stop_venue"))
            win.devices_controller.device_refresh_requested.connect(() => fired.push("refresh_audio_devices"))
        }
        function cleanup() {
            Theme.dark_mode = false
            TestHooks.set_english(false)
        }
        // The bar stands outside the window's workspace here: its openings go to the window's
        // device picker as the workspace hands them on.
        function hand_over(opener) {
            findChild(win.contentItem, "layer_8").opener = opener
        }
        function set_state(state) {
            for (const key in state)
                win.write_for_test(key, state[key])
        }
        function item(name) {
            return findChild(bar, name)
        }

        // Personal mode unless `venue`; the state is written on top of a ready, idle window.
        function test_session_button_data() {
            const ready = { routes_ready: true, access_mode: WindowEnums.Managed, signed_in: true,
                            start_blocker: WindowEnums.StartAllowed }
            const venue = { session_mode: 2, venue_speak_input_ready: true, venue_voice_output_ready: true,
                            access_mode: WindowEnums.Managed, signed_in: true }
            return [
                { tag: "idle ready", set: ready, zh: "开始翻译", en: "Start", icon: "play", variant: "primary", enabled: true, opacity: 1 },
                { tag: "devices missing", set: { routes_ready: false }, zh: "选择音频来源", en: "Choose audio", icon: "play",
                  variant: "primary", enabled: false, opacity: 0.45 },
                { tag: "no key", set: Object.assign({}, ready, { access_mode: WindowEnums.PersonalKey, personal_key_ready: false }),
                  zh: "设置密钥以开始", en: "Set key to start", icon: "play", variant: "primary", enabled: true, opacity: 1 },
                // The account's reason for a meeting that cannot start; of the venue's, only a balance
                // short of a start, which the button tops up as the venue's card does.
                { tag: "balance short", set: Object.assign({}, ready, { start_blocker: WindowEnums.TopUpToStart }),
                  zh: "充值后开始翻译", en: "Top up to start translation", icon: "play", variant: "primary", enabled: true, opacity: 1 },
                { tag: "signed out", set: Object.assign({}, ready, { signed_in: false, start_blocker: WindowEnums.SignInToStart }),
                  zh: "登录后开始翻译", en: "Sign in to start translation", icon: "play", variant: "primary", enabled: true, opacity: 1 },
                { tag: "service not open", set: Object.assign({}, ready, { start_blocker: WindowEnums.ServiceNotOpen }),
                  zh: "服务暂未开放", en: "The service is not available yet", icon: "play", variant: "primary", enabled: false,
                  opacity: 0.45 },
                { tag: "venue, balance short", set: Object.assign({}, venue, { start_blocker: WindowEnums.TopUpToStart }),
                  zh: "充值后开始翻译", en: "Top up to start translation", icon: "play", variant: "primary", enabled: true, opacity: 1 },
                { tag: "venue, a start refused for the balance", set: Object.assign({}, venue, { venue_top_up_offered: true }),
                  zh: "充值后开始翻译", en: "Top up to start translation", icon: "play", variant: "primary", enabled: true, opacity: 1 },
                { tag: "preparing audio", set: Object.assign({}, ready, { audio_preparing: true }), zh: "取消", en: "Cancel",
                  icon: "close", variant: "secondary", enabled: true, opacity: 1 },
                { tag: "connecting", set: Object.assign({}, ready, { session_active: true, session_phase: WindowEnums.Connecting }),
                  zh: "取消", en: "Cancel", icon: "close", variant: "secondary", enabled: true, opacity: 1 },
                { tag: "running", set: Object.assign({}, ready, { session_active: true, session_phase: WindowEnums.Live }),
                  zh: "停止", en: "Stop", icon: "stop", variant: "dark", enabled: true, opacity: 1 },
                { tag: "failed, devices missing", set: { session_phase: WindowEnums.Failed, routes_ready: false },
                  zh: "重新开始", en: "Start again", icon: "refresh", variant: "primary", enabled: false, opacity: 0.45 },
                { tag: "failed, ready", set: Object.assign({}, ready, { session_phase: WindowEnums.Failed }),
                  zh: "重新开始", en: "Start again", icon: "refresh", variant: "primary", enabled: true, opacity: 1 },
                { tag: "venue idle", set: venue, zh: "开始口译", en: "Start interpretation", icon: "play", variant: "primary",
                  enabled: true, opacity: 1 },
                { tag: "venue signed out", set: Object.assign({}, venue, { signed_in: false }), zh: "开始口译",
                  en: "Start interpretation", icon: "play", variant: "primary", enabled: false, busy: true, opacity: 1 },
                { tag: "venue own key missing", set: Object.assign({}, venue, { access_mode: WindowEnums.PersonalKey, venue_key_ready: false }),
                  zh: "设置密钥以开始", en: "Set key to start", icon: "play", variant: "primary", enabled: true, opacity: 1 },
                { tag: "venue key, status poll blocks", set: Object.assign({}, venue, { access_mode: WindowEnums.PersonalKey, venue_key_ready: true }), zh: "开始口译", en: "Start interpretation", icon: "play",
                  variant: "primary", enabled: false, opacity: 0.45 },
                { tag: "venue connecting", set: Object.assign({}, venue, { venue_live: true, venue_state: 1 }), zh: "取消",
                  en: "Cancel", icon: "close", variant: "secondary", enabled: true, opacity: 1 },
                { tag: "venue live", set: Object.assign({}, venue, { venue_live: true, venue_state: 3 }), zh: "停止", en: "Stop",
                  icon: "stop", variant: "dark", enabled: true, opacity: 1 },
                { tag: "venue failed", set: Object.assign({}, venue, { venue_state: 5 }), zh: "重新开始", en: "Start again",
                  icon: "refresh", variant: "primary", enabled: true, opacity: 1 }
            ]
        }
        function test_session_button(row) {
            set_state(row.set)
            const colours = {
                primary: ["#ffffff", "#0e1a33"], dark: ["#fafafa", "#1f1f1f"], secondary: ["#111111", "#ececec"]
            }
            for (const dark of [false, true]) {
                for (const english of [false, true]) {
                    Theme.dark_mode = dark
                    win.write_for_test("english_ui", english)
                    const where = row.tag + (dark ? " dark" : " light") + (english ? " en" : " zh")
                    compare(bar.session_text, english ? row.en : row.zh, where)
                    compare(bar.session_icon, row.icon, where)
                    compare(bar.session_variant, row.variant, where)
                    compare(bar.session_enabled, row.enabled, where)
                    compare(bar.session_busy, row.busy === true, where)
                    compare(item("session_button_fade").opacity, row.opacity, where)
                    const expected = row.busy ? (dark ? "#a1a1a1" : "#6b6b6b") : colours[row.variant][dark ? 1 : 0]
                    compare(bar.session_text_color.toString(), expected, where)
                    // The icon row carries the same text and colour; the plain label stays hidden.
                    compare(findChild(bar, "session_row_label").text, bar.session_text, where)
                    compare(item("session_label").visible, false, where)
                    compare(item("session_button").width, bar.session_text_width + 68, where)
                }
            }
        }

        function test_a_press_follows_the_start_stop_action() {
            set_state({ routes_ready: true, access_mode: WindowEnums.Managed, signed_in: true })
            mouseClick(item("session_touch"))
            compare(fired, ["start_clicked"])
            compare(win.session.session_active, true)
            compare(win.session.session_phase, WindowEnums.Connecting)
            compare(bar.session_text, "取消")
            mouseClick(item("session_touch"))
            compare(fired, ["start_clicked", "stop_translation"])
            compare(win.session.session_active, false)
        }

        function test_a_pending_start_makes_a_press_do_nothing() {
            set_state({ routes_ready: true, access_mode: WindowEnums.Managed, start_pending: true })
            const phase = win.session.session_phase
            mouseClick(item("session_touch"))
            compare(fired, [])
            compare(win.session.session_phase, phase)
            compare(win.session.session_active, false)
        }

        // A start that the application refuses leaves the idle button, not "正在连接"/"取消": it is
        // refused before anything of it shows, and the program's start step is never reached.
        function test_a_refused_start_restores_the_previous_state() {
            set_state({ routes_ready: true, access_mode: WindowEnums.Managed, session_phase: WindowEnums.Idle,
                        start_blocker: WindowEnums.StartAllowed })
            TestHooks.refuse_starts(win.session_controller, "请先停止会场口译")
            let shown = 0
            win.session.session_active_changed.connect(() => { shown += 1 })
            mouseClick(item("session_touch"))
            compare(fired, [])
            compare(shown, 0)
            compare(win.session.session_active, false)
            compare(win.session.session_phase, WindowEnums.Idle)
            compare(win.session.session_error_text, "请先停止会场口译")
            compare(bar.session_text, "开始翻译")
        }

        function test_keys_on_the_session_button() {
            set_state({ routes_ready: true, access_mode: WindowEnums.Managed })
            const focus = item("session_focus")
            compare(bar.session_focus_visible, false)
            mouseClick(item("session_touch"))
            compare(bar.session_focus_visible, false, "a click shows no ring")
            mouseClick(item("session_touch"))
            fired = []
            focus.forceActiveFocus(Qt.TabFocusReason)
            compare(bar.session_focus_visible, true)
            compare(item("session_focus_ring").visible, true)
            keyClick(Qt.Key_Space)
            compare(fired, ["start_clicked"])
            keyClick(Qt.Key_Return)
            compare(fired, ["start_clicked", "stop_translation"])
            keyClick(Qt.Key_Enter)
            compare(fired, ["start_clicked", "stop_translation", "start_clicked"])
            // A button that turns disabled under the focus swallows Space and Return and does nothing.
            win.write_for_test("session_active", false)
            win.write_for_test("routes_ready", false)
            compare(bar.session_enabled, false)
            fired = []
            let reached = 0
            bar.Keys.pressed.connect(event => { if (event.key === Qt.Key_Space || event.key === Qt.Key_Return) ++reached })
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(fired, [])
            compare(reached, 0)
            // Other keys pass on.
            let passed = false
            bar.Keys.pressed.connect(event => { if (event.key === Qt.Key_Escape) passed = true })
            keyClick(Qt.Key_Escape)
            verify(passed)
        }

        function test_mode_hint_data() {
            return [
                { tag: "both sides", set: { speak_input_ready: true, listen_source_ready: true },
                  zh: "一个服务，同时翻译我说与我听", en: "One service translating both directions", red: false },
                { tag: "my voice", set: { speak_input_ready: true }, zh: "仅翻译我的语音", en: "Translating my voice only", red: false },
                { tag: "their audio", set: { listen_source_ready: true }, zh: "仅翻译对方音频", en: "Translating their audio only", red: false },
                { tag: "neither", set: {}, zh: "请检查音频设备", en: "Check audio devices", red: false },
                // A source that takes more than the meeting says where that audio goes, in amber;
                // an error still comes first, and the venue has its own line.
                { tag: "whole system captured", set: { speak_input_ready: true, listen_source_ready: true,
                  listen_capture_notice: WindowEnums.SystemCaptureNotice },
                  zh: "本机正在播放的所有应用，都会送给所选供应商。", en: "Everything playing on this computer goes to the selected provider.",
                  amber: true },
                { tag: "one process captured", set: { listen_source_ready: true, listen_capture_notice: WindowEnums.ProcessCaptureNotice },
                  zh: "这个进程的全部声音都会送给所选供应商，不只是当前标签。会议原文若仍从耳机播出，会和译语叠在一起。",
                  en: "All sound of this process goes to the selected provider, not only the current tab. If the meeting's original audio still plays in your headphones, it overlaps the translation.",
                  amber: true },
                { tag: "error before the capture notice", set: { listen_source_ready: true, session_error_text: "连接中断",
                  listen_capture_notice: WindowEnums.SystemCaptureNotice }, zh: "连接中断", en: "Connection lost", red: true },
                { tag: "venue, system captured", set: { session_mode: 2, listen_capture_notice: WindowEnums.SystemCaptureNotice },
                  zh: "现场发言翻译为目标语言，通过所选扬声器播报",
                  en: "Translate venue speech into the target language and play it through your speaker", red: false },
                { tag: "error", set: { speak_input_ready: true, listen_source_ready: true, session_error_text: "连接中断" },
                  zh: "连接中断", en: "Connection lost", red: true },
                // The console's notice says a failed session's error; the line points to it.
                { tag: "error said by the notice", set: { speak_input_ready: true, session_error_text: "连接中断",
                  session_phase: WindowEnums.Failed },
                  zh: "翻译已停止，原因见上方提示", en: "Translation stopped; see the notice above for why", red: true },
                // While the translation-stopped dialog says it, the line only says that it stopped.
                { tag: "error said by the dialog", set: { speak_input_ready: true, session_error_text: "连接中断",
                  session_phase: WindowEnums.Failed, session_stopped_visible: true },
                  zh: "翻译已停止", en: "Translation stopped", red: true },
                // A key in a failure is hidden as the caption area's notice hides it.
                { tag: "error with a key", set: { speak_input_ready: true, session_error_text: "401 invalid key sk-test1234567890abcdef" },
                  zh: "401 invalid key ***", en: "401 invalid key ***", red: true },
                { tag: "error with the typed key", set: { speak_input_ready: true, api_key_input: "qwen-secret-typed",
                  session_error_text: "auth failed for qwen-secret-typed" },
                  zh: "auth failed for ***", en: "auth failed for ***", red: true },
                { tag: "venue notice with a key", set: { session_mode: 2, venue_error_text: "rejected: key=abcdef123456" },
                  zh: "rejected: key=***", en: "rejected: key=***", red: true },
                { tag: "venue", set: { session_mode: 2, session_error_text: "连接中断" },
                  zh: "现场发言翻译为目标语言，通过所选扬声器播报",
                  en: "Translate venue speech into the target language and play it through your speaker", red: false },
                { tag: "venue notice", set: { session_mode: 2, venue_error_text: "连接中断" }, zh: "连接中断", en: "Connection lost", red: true },
                { tag: "venue output limit", set: { session_mode: 2, venue_status_message: "最多支持 32 路输出" },
                  zh: "最多支持 32 路输出", en: "最多支持 32 路输出", red: true },
                { tag: "venue error before the status", set: { session_mode: 2, venue_error_text: "连接中断",
                  venue_status_message: "会场配置保存失败：disk full" }, zh: "连接中断", en: "Connection lost", red: true },
                // A setting the disk refused (the interface language) is said on the venue page too;
                // the run-time table that gives its English is not loaded here.
                { tag: "venue, a settings save refused", set: { session_mode: 2, settings_save_notice: "保存设置失败：disk full" },
                  zh: "保存设置失败：disk full", red: true, zh_only: true },
                { tag: "venue status before a refused settings save", set: { session_mode: 2, settings_save_notice: "保存设置失败：disk full",
                  venue_status_message: "最多支持 32 路输出" }, zh: "最多支持 32 路输出", en: "最多支持 32 路输出", red: true }
            ]
        }
        function test_mode_hint(row) {
            TestHooks.install_translator()
            set_state(row.set)
            const hint = item("mode_hint")
            for (const dark of [false, true]) {
                for (const english of [false, true]) {
                    if (english && row.zh_only)
                        continue
                    Theme.dark_mode = dark
                    win.write_for_test("english_ui", english)
                    TestHooks.set_english(english)
                    const where = row.tag + (dark ? " dark" : " light") + (english ? " en" : " zh")
                    // The joiner that keeps a wrapped line's last characters together is not read.
                    compare(hint.text.replace(/\u2060/g, ""), english ? row.en : row.zh, where)
                    const colour = row.red ? (dark ? "#f06363" : "#dc2626")
                        : row.amber ? (dark ? "#e8c14a" : "#7f6423") : (dark ? "#a1a1a1" : "#6b6b6b")
                    compare(hint.color.toString(), colour, where)
                }
            }
            compare(hint.elide, Text.ElideRight)
        }

        // A notice longer than its line wraps under it and the bar grows by the lines it adds, so
        // the whole text is read beside the shortcut hint: the bar of the smallest window (980 px
        // less the sidebar) and of a 1280 px one.
        function test_long_notice_wraps_and_the_bar_grows_data() {
            return [
                { tag: "data folder, narrow", width: 728, text: "数据文件夹无法写入：No space left on device (os error 28)。登录状态只保留到 Vokari 关闭，请释放磁盘空间或检查文件夹权限" },
                { tag: "data folder, wide", width: 1028, text: "数据文件夹无法写入：No space left on device (os error 28)。登录状态只保留到 Vokari 关闭，请释放磁盘空间或检查文件夹权限" },
                { tag: "settings file, narrow", width: 728, text: "设置文件无法读取，已改用默认设置；原文件保存为 settings.toml.bad：invalid type for ui_language: expected a string" },
                { tag: "settings file, wide", width: 1028, text: "设置文件无法读取，已改用默认设置；原文件保存为 settings.toml.bad：invalid type for ui_language: expected a string" },
                // An RTC failure, as long in both languages, and one without a space to break at.
                { tag: "rtc failure, narrow", width: 728, may_fit: true, text: "我说：输出设备的采样率不是 48 kHz（RTC 翻译需要 48 kHz），请把它设为 48 kHz 后重试" },
                { tag: "rtc failure, wide", width: 1028, text: "我说：输出设备的采样率不是 48 kHz（RTC 翻译需要 48 kHz），请把它设为 48 kHz 后重试" },
                { tag: "rtc code, narrow", width: 728, text: "我听：RTC_MEDIA_CONNECT:wss://node-shanghai-01.example.invalid/rtc/media/v1/session/0123456789abcdef0123456789abcdef" },
            ]
        }
        function test_long_notice_wraps_and_the_bar_grows(row) {
            TestHooks.install_translator()
            bar.width = row.width
            set_state({ speak_input_ready: true, listen_source_ready: true, session_error_text: row.text })
            const hint = item("mode_hint")
            for (const english of [false, true]) {
                win.write_for_test("english_ui", english)
                TestHooks.set_english(english)
                const where = row.tag + (english ? " en" : " zh")
                verify(hint.text.length > 50, where)
                verify(!hint.truncated, where + ": nothing is cut")
                compare(hint.height, 18 * hint.lineCount, where)
                compare(bar.height, 100.5 + 18 * (hint.lineCount - 1), where)
                compare(hint.x + hint.width + 8 <= item("hotkey_slot").x, true, where + ": beside the shortcut hint, apart from it")
                verify(hint.contentWidth <= hint.width, where + ": no line runs past its cell")
                compare(item("hotkey_slot").y, 0, where + ": the hint keeps the first line")
                // Longer than a line of the narrow bar in both languages.
                if (row.width === 728 && row.may_fit !== true)
                    verify(hint.lineCount > 1, where)
            }
            win.write_for_test("session_error_text", "")
            compare(hint.lineCount, 1)
            compare(bar.height, 100.5)
        }

        // A wrapped Chinese failure never leaves its last character alone on a line ("试。", two
        // characters of 12 px), at any bar width; without the joiner some widths would.
        function test_a_wrapped_failure_keeps_its_last_characters_together() {
            TestHooks.install_translator()
            const failure = "无法开始：设置无法保存（No space left on device (os error 28)）。请释放磁盘空间或检查数据文件夹后重试。"
            set_state({ speak_input_ready: true, listen_source_ready: true, session_error_text: failure })
            const hint = item("mode_hint")
            const probe = createTemporaryObject(probe_component, scene)
            probe.font.family = hint.font.family
            let wrapped = 0, orphans_without = 0
            for (let width = 500; width <= 1200; width += 2) {
                bar.width = width
                compare(hint.text.replace(/\u2060/g, ""), failure)
                probe.width = hint.width
                probe.text = hint.text
                compare(probe.lineCount, hint.lineCount)
                if (hint.lineCount > 1) ++wrapped
                verify(probe.lineCount === 1 || probe.last_line_width > 30, "bar " + width + ": \"试。\" alone on the last line")
                probe.text = failure
                if (probe.lineCount > 1 && probe.last_line_width < 30) ++orphans_without
            }
            verify(wrapped > 0)
            verify(orphans_without > 0)
        }

        function test_bar_geometry_and_phases() {
            compare(bar.bar_width, 760)
            compare(bar.bar_x, 120)
            bar.width = 600
            compare(bar.bar_width, 536)
            compare(bar.bar_x, 32)
            bar.width = 40
            compare(bar.bar_width, 0, "below 64 px the bar clamps at 0")
            bar.width = 1000
            compare(bar.height, 100.5)
            verify(item("hotkey_slot").item)
            set_state({ session_active: true, session_phase: WindowEnums.Connecting })
            compare(bar.height, 100.5)
            verify(item("hotkey_slot").item)
            verify(!item("voice_output_slot").item)
            win.write_for_test("session_phase", WindowEnums.Live)
            compare(bar.height, 100)
            verify(!item("hotkey_slot").item)
            verify(item("voice_output_slot").item)
            // The playback status follows the route label, 12 px after it, and the row is as wide as both.
            const voice_row = item("voice_output_slot").item
            const route = findChild(voice_row, "route_label"), status = findChild(voice_row, "voice_output_status_label")
            verify(status.implicitWidth > 0)
            compare(status.parent.x, route.implicitWidth + 12)
            compare(voice_row.implicitWidth, route.implicitWidth + 12 + status.implicitWidth)
            // The session button sits at the right end of the bar, 9 px in.
            const cell = item("session_cell")
            compare(cell.x + cell.width, bar.bar_width - 9)
        }

        // The queue lines change width with their figures ten times a second while the hint before
        // them stays the same: a hint that fits keeps its own width (no new layout of its lines),
        // stays on one line and apart from the lines, whose row still ends at the bar's right end.
        function test_queue_lines_leave_the_hint_alone_data() {
            return [
                { tag: "short hint", error: "", lines: 1 },
                { tag: "hint of several lines", lines: 2,
                  error: "我说：输出设备的采样率不是 48 kHz（RTC 翻译需要 48 kHz），请把它设为 48 kHz 后重试，或者在设置里换一个输出设备再开始翻译" },
            ]
        }
        function test_queue_lines_leave_the_hint_alone(row) {
            bar.width = 728
            set_state({ speak_input_ready: true, listen_source_ready: true, session_active: true, session_phase: WindowEnums.Live, session_error_text: row.error,
                        virtual_cable_status_text: "我说待播：0.00 秒", voice_output_status_text: "我听待播：0.00 秒" })
            const hint = item("mode_hint"), slot = item("voice_output_slot")
            verify(slot.item)
            const lines = hint.lineCount
            verify(row.lines === 1 ? lines === 1 : lines > 1, "lines " + lines)
            const width = hint.width
            let relaid = 0
            const count = () => ++relaid
            hint.lineLaidOut.connect(count)
            for (const figures of [["1.58", "0.02"], ["11.40", "1.11"], ["0.00", "0.00"], ["7.77", "10.48"]]) {
                win.write_for_test("virtual_cable_status_text", "我说待播：" + figures[0] + " 秒")
                win.write_for_test("voice_output_status_text", "我听待播：" + figures[1] + " 秒")
                compare(hint.lineCount, lines)
                verify(hint.x + hint.width + 12 <= slot.x, figures[0] + ": the hint ends before the queue lines")
                compare(slot.x + slot.width, bar.bar_width - 8, figures[0] + ": the lines end at the bar's right end")
                if (row.lines === 1)
                    compare(hint.width, width, figures[0])
            }
            hint.lineLaidOut.disconnect(count)
            if (row.lines === 1)
                compare(relaid, 0, "the one-line hint was laid out again")
        }

        // Ten times a second the figures change, and digits are not all as wide: the row keeps
        // its place and its lines' places for figures of as many digits (no line moves left and
        // right under the eye, nothing after them is laid out again), each line still ends before
        // the next begins, and a figure with one more digit, or another word, makes room.
        function test_queue_lines_keep_their_places_data() {
            return [
                { tag: "Chinese", english: false, speak: "我说待播：", listen: "我听待播：", unit: " 秒", other: "我听待播：未连接" },
                { tag: "English", english: true, speak: "Speak queued: ", listen: "Listen queued: ", unit: " s", other: "Listen queued: disconnected" },
            ]
        }
        function test_queue_lines_keep_their_places(row) {
            bar.width = 900
            set_state({ english_ui: row.english, speak_input_ready: true, listen_source_ready: true, session_active: true,
                        session_phase: WindowEnums.Live })
            const slot = item("voice_output_slot")
            verify(slot.item)
            const route = findChild(slot.item, "route_label"), status = findChild(slot.item, "voice_output_status_label")
            // A face whose digits are not all as wide, as the interface's Latin face.
            route.font.family = status.font.family = "Inter"
            const show = (speak, listen) => {
                win.write_for_test("virtual_cable_status_text", row.speak + speak + row.unit)
                win.write_for_test("voice_output_status_text", row.listen + listen + row.unit)
            }
            show("0.00", "0.00")
            const places = () => [slot.x, slot.width, route.x, status.parent.x].join(" ")
            const kept = places()
            // What is drawn reads as the line, and a new figure lays out its digits alone, not
            // the words around it.
            const drawn = line => ["queue_words", "queue_figure", "queue_unit"].map(n => findChild(line, n).text).join("")
            const words = findChild(route, "queue_words"), unit = findChild(route, "queue_unit")
            let relaid = 0
            const count = () => ++relaid
            words.lineLaidOut.connect(count)
            unit.lineLaidOut.connect(count)
            for (const figures of [["1.11", "4.44"], ["7.47", "1.01"], ["9.86", "2.35"], ["0.00", "0.00"]]) {
                show(figures[0], figures[1])
                compare(places(), kept, figures.join(" "))
                verify(route.x + route.implicitWidth < status.parent.x, figures[0] + ": the speak line ends before the listen line")
                verify(status.parent.x + status.implicitWidth <= slot.x + slot.width + 1, figures[1] + ": the listen line ends in the row")
                compare(drawn(route), row.speak + figures[0] + row.unit)
                compare(drawn(status), row.listen + figures[1] + row.unit)
            }
            words.lineLaidOut.disconnect(count)
            unit.lineLaidOut.disconnect(count)
            compare(relaid, 0, "the words were laid out again for a new figure")
            show("10.00", "0.00")
            verify(slot.x < Number(kept.split(" ")[0]), "one more digit makes room")
            verify(route.x + route.implicitWidth < status.parent.x)
            win.write_for_test("voice_output_status_text", row.other)
            compare(drawn(status), row.other)
            verify(status.parent.x + status.implicitWidth <= slot.x + slot.width + 1, "a word in place of the figure fits")
            compare(slot.x + slot.width, bar.bar_width - 8)
        }

        function test_venue_removes_the_ear_monitor_button() {
            verify(item("ear_monitor_slot").item)
            const before = item("session_cell").x
            win.write_for_test("session_mode", 2)
            verify(!item("ear_monitor_slot").item)
            compare(item("session_cell").x, before, "the spacer takes the button's width")
        }

        function test_device_chips() {
            set_state({ speak_input_devices: ["关闭", "USB Mic"], speak_input_index: 1,
                        voice_output_devices: ["Speakers"], voice_output_index: 0 })
            const mic = item("mic_chip"), speaker = item("speaker_chip")
            compare(mic.detail, "USB Mic")
            compare(mic.title, "我的麦克风")
            compare(speaker.title, "我的扬声器")
            compare(mic.muted, false)
            win.write_for_test("speak_input_index", 0)
            compare(mic.muted, true)
            win.write_for_test("speak_input_index", 7)
            compare(mic.detail, "", "a row out of range reads empty")
            // The speaker's muted suffix: Windows, personal, volume 0 only.
            set_state({ windows_platform: true, speaker_volume: 0 })
            compare(speaker.detail, "Speakers · 静音")
            win.write_for_test("english_ui", true)
            compare(speaker.detail, "Speakers · Muted")
            win.write_for_test("speaker_volume", 1)
            compare(speaker.detail, "Speakers")
            // A click opens the picker for the chip's role; a second one closes it.
            mouseClick(findChild(mic, "chip_pointer"))
            compare(win.devices.device_picker_open, true)
            compare(win.devices.device_picker_role, WindowEnums.LiveMicrophoneRole)
            compare(mic.expanded, true)
            compare(speaker.expanded, false)
            compare(fired, ["refresh_audio_devices"])
            mouseClick(findChild(mic, "chip_pointer"))
            compare(win.devices.device_picker_open, false)
            // Closing the picker hands the keyboard back to the chip that opened it.
            compare(mic.focus_return, true)
            compare(mic.focus_visible, true)
            // Handed back after mouse use, it shows its ring only once a key is pressed.
            const ring = findChild(mic, "focus_ring")
            compare(ring.visible, false)
            keyClick(Qt.Key_Shift)
            compare(ring.visible, true)
            // The chips' rectangles are where the picker opens.
            mouseClick(findChild(mic, "chip_pointer"))
            compare(findChild(win.contentItem, "CaptureSourcePicker").opener, mic)
            const p = mic.mapToItem(null, 0, 0)
            const anchor = picker_anchor()
            compare(anchor.x, p.x)
            compare(anchor.height, 40)
            compare(anchor.width, mic.width)
        }
        // A device's name shows whole in its chip while the bar has room for it, in both languages;
        // names too long for the bar still leave the chips inside it, left of the button.
        function test_device_names_show_whole_data() {
            return [
                { tag: "English", english: true, mic: "Headset A Microphone", speaker: "System default · Headset A", whole: true },
                { tag: "Chinese", english: false, mic: "Headset A Microphone", speaker: "系统默认 · Headset A", whole: true },
                { tag: "longer than the bar", english: true, mic: "System default · Desk Microphone (USB Audio)",
                  speaker: "CABLE Output (VB-Audio Virtual Cable)", whole: false },
            ]
        }
        function test_device_names_show_whole(data) {
            TestHooks.set_english(data.english)
            set_state({ english_ui: data.english, speak_input_devices: ["关闭", data.mic], speak_input_index: 1,
                        voice_output_devices: [data.speaker], voice_output_index: 0 })
            for (const name of ["mic_chip", "speaker_chip"]) {
                const detail = findChild(item(name), "chip_detail")
                compare(detail.text, name === "mic_chip" ? data.mic : data.speaker)
                if (data.whole)
                    verify(!detail.truncated, name + " cuts " + detail.text)
            }
            const cell = item("session_cell")
            compare(cell.x + cell.width, bar.bar_width - 9)
            for (const width of [1000, 600]) {
                bar.width = width
                const ear = item("ear_monitor_slot")
                verify(item("mic_cell").x + item("mic_cell").width <= item("speaker_cell").x)
                verify(item("speaker_cell").x + item("speaker_cell").width <= ear.x, "the chips stay left of the ear button at " + width)
                verify(ear.x + ear.width <= cell.x)
                verify(item("mic_chip").width >= 110)
            }
        }

        // Where the open device picker takes its opener to be.
        function picker_anchor() {
            const picker = findChild(win.contentItem, "CaptureSourcePicker")
            verify(picker)
            return picker.anchor
        }

        // A host that moves the bar after it was laid out (as the workspace does when it first
        // shows): the chip is not told, yet the picker opens where the chip is.
        function test_picker_opens_at_the_chip_after_a_host_moved_it() {
            const host = createTemporaryObject(host_component, scene)
            const moved = createTemporaryObject(bar_component, host, { window: win })
            moved.device_picker_opening.connect(hand_over)
            const mic = findChild(moved, "mic_chip")
            host.x = -37
            host.y = 11
            mouseClick(findChild(mic, "chip_pointer"))
            compare(win.devices.device_picker_open, true)
            compare(picker_anchor().x, mic.mapToItem(null, 0, 0).x)
            compare(picker_anchor().y, mic.mapToItem(null, 0, 0).y)
        }

        function test_chips_are_disabled_while_a_venue_runs() {
            set_state({ session_mode: 2, venue_live: true, venue_state: 3 })
            const mic = item("mic_chip")
            compare(mic.enabled, false)
            mouseClick(findChild(mic, "chip_pointer"))
            compare(win.devices.device_picker_open, false)
            compare(fired, [])
            compare(mic.color, Qt.rgba(0, 0, 0, 0), "no hover tint")
        }

        function test_chip_anchor_follows_a_resize() {
            const mic = item("mic_chip")
            mouseClick(findChild(mic, "chip_pointer"))
            bar.width = 600
            compare(picker_anchor().width, mic.width)
            verify(mic.width < 210, "the chips give way")
            compare(mic.width, item("speaker_chip").width)
            compare(picker_anchor().x, mic.mapToItem(null, 0, 0).x)
        }

        function test_level_meter_follows_the_session() {
            set_state({ speak_input_index: 1, mic_level: 0.5 })
            const meter = findChild(item("mic_chip"), "chip_meter")
            verify(meter)
            compare(meter.active, false)
            set_state({ session_active: true, session_phase: WindowEnums.Live })
            compare(meter.active, true)
            compare(meter.level, 0.5)
            compare(meter.x, item("mic_chip").width - 33)
            verify(!findChild(item("speaker_chip"), "chip_meter"))
        }

        function test_hotkey_hint_by_platform() {
            const hint = item("hotkey_hint")
            compare(findChild(hint, "modifier_key_text").text, "⌘")
            compare(findChild(hint, "enter_key_cap").width, 24)
            verify(findChild(hint, "return_key_slot").item)
            win.write_for_test("windows_platform", true)
            compare(findChild(hint, "modifier_key_text").text, "Ctrl")
            verify(!findChild(hint, "return_key_slot").item)
            const enter = findChild(hint, "enter_key_text")
            compare(findChild(hint, "enter_key_cap").width, enter.implicitWidth + 14)
            win.write_for_test("english_ui", true)
            compare(findChild(hint, "action_text").text, "Start / Stop")
        }
    }
}
