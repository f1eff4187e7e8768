import QtQuick
import QtTest
import Vokari.Ui

// The header's status pill over the session states of both modes, in both themes and languages.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        LiveWindow {}
    }

    TestCase {
        name: "StatusPill"
        when: windowShown

        function cleanup() {
            Theme.dark_mode = false
        }

        // tone, label (zh, en) and whether the timer shows, by the window's state.
        readonly property var states: [
            { tag: "idle", set: {}, tone: "idle", zh: "未开始", en: "Idle", timer: false },
            { tag: "preparing audio", set: { audio_preparing: true }, tone: "connecting", zh: "正在连接", en: "Connecting", timer: false },
            { tag: "connecting", set: { session_active: true, session_phase: WindowEnums.Connecting }, tone: "connecting", zh: "正在连接", en: "Connecting", timer: false },
            { tag: "active, its phase not written yet", set: { session_active: true }, tone: "live", zh: "翻译中", en: "Translating", timer: false },
            { tag: "running, not yet started", set: { session_active: true, session_phase: WindowEnums.Live }, tone: "live", zh: "翻译中", en: "Translating", timer: false },
            { tag: "running", set: { session_active: true, session_started: true, session_phase: WindowEnums.Live }, tone: "live", zh: "翻译中", en: "Translating", timer: true },
            { tag: "wrong configuration", set: { session_active: true, session_started: true, session_phase: WindowEnums.Failed }, tone: "danger", zh: "连接失败", en: "Connection failed", timer: true },
            { tag: "failed and ended", set: { session_phase: WindowEnums.Failed }, tone: "danger", zh: "连接失败", en: "Connection failed", timer: false },
            { tag: "venue live", set: { session_mode: 2, venue_live: true, venue_state: 2 }, tone: "live", zh: "口译中", en: "Interpreting", timer: true },
            { tag: "venue connecting", set: { session_mode: 2, venue_live: true, venue_state: 1 }, tone: "connecting", zh: "正在连接", en: "Connecting", timer: false },
            { tag: "venue failed", set: { session_mode: 2, venue_live: true, venue_state: 5 }, tone: "danger", zh: "连接失败", en: "Connection failed", timer: true },
            // A failure says its kind: only a failed connection reads as one.
            { tag: "device failure", set: { session_phase: WindowEnums.Failed, session_stopped_advice: WindowEnums.CauseDevices }, tone: "danger", zh: "设备异常", en: "Device error", timer: false },
            { tag: "session limit", set: { session_phase: WindowEnums.Failed, session_stopped_advice: WindowEnums.CauseSessionLimit }, tone: "danger", zh: "已结束", en: "Ended", timer: false },
            { tag: "refused key", set: { session_phase: WindowEnums.Failed, session_stopped_advice: WindowEnums.CauseServiceSettings }, tone: "danger", zh: "已停止", en: "Stopped", timer: false },
            { tag: "network", set: { session_phase: WindowEnums.Failed, session_stopped_advice: WindowEnums.CauseConnection }, tone: "danger", zh: "连接失败", en: "Connection failed", timer: false },
            { tag: "managed, lost", set: { session_phase: WindowEnums.Failed, session_stopped_advice: WindowEnums.CauseConnectionLost }, tone: "danger", zh: "连接中断", en: "Connection lost", timer: false },
            { tag: "own key, lost", set: { session_phase: WindowEnums.Failed, session_stopped_advice: WindowEnums.CauseOwnKeyConnectionLost }, tone: "danger", zh: "连接中断", en: "Connection lost", timer: false },
            { tag: "managed, never reached", set: { session_phase: WindowEnums.Failed, session_stopped_advice: WindowEnums.CauseNoConnection }, tone: "danger", zh: "连接失败", en: "Connection failed", timer: false },
            { tag: "unverified identity", set: { session_phase: WindowEnums.Failed, session_stopped_advice: WindowEnums.CauseUnverified }, tone: "danger", zh: "连接失败", en: "Connection failed", timer: false },
            { tag: "venue at its limit", set: { session_mode: 2, venue_live: true, venue_state: 5, session_stopped_advice: WindowEnums.CauseSessionLimit }, tone: "danger", zh: "已结束", en: "Ended", timer: true },
            { tag: "venue personal flags ignored", set: { session_mode: 2, session_active: true, session_phase: WindowEnums.Connecting }, tone: "idle", zh: "未开始", en: "Idle", timer: false },
        ]
        readonly property var label_colours: ({
            idle: ["#6b6b6b", "#a1a1a1"], connecting: ["#6b6b6b", "#a1a1a1"],
            live: ["#255ac0", "#7fa6f4"], danger: ["#b91c1c", "#f06363"]
        })

        function test_states_data() {
            const rows = []
            for (const s of states)
                for (const dark of [false, true])
                    for (const english of [false, true])
                        rows.push({ tag: s.tag + (dark ? " dark" : " light") + (english ? " en" : " zh"), state: s, dark: dark, english: english })
            return rows
        }

        function test_states(data) {
            const win = createTemporaryObject(window_component, scene)
            Theme.dark_mode = data.dark
            win.write_for_test("english_ui", data.english)
            for (const key in data.state.set)
                win.write_for_test(key, data.state.set[key])
            win.write_for_test("session_elapsed_text", "12:34")
            win.write_for_test("venue_elapsed_text", "05:06")
            // Indicators of the passing states are deleted on the next turn.
            wait(0)
            const pill = findChild(win.contentItem, "StatusPill")
            verify(pill)
            compare(pill.tone, data.state.tone)
            compare(pill.label, data.english ? data.state.en : data.state.zh)
            compare(pill.show_elapsed, data.state.timer)
            compare(findChild(pill, "status_pill_timer").visible, data.state.timer)
            if (data.state.timer)
                compare(pill.elapsed_text, win.session.session_mode === 2 ? "05:06" : "12:34")
            compare(String(findChild(pill, "status_pill_label").color), label_colours[data.state.tone][data.dark ? 1 : 0])
            compare(findChild(pill, "StatusPillSpinner") !== null, data.state.tone === "connecting")
            compare(findChild(pill, "StatusPillDot") !== null, data.state.tone === "live" || data.state.tone === "danger")
            // The pill is exactly as wide as its content: the label box keeps its natural width.
            const room = data.state.tone === "idle" ? 0 : data.state.tone === "connecting" ? 18 : 12
            fuzzyCompare(pill.width, pill.label_natural_width + 20 + room + (data.state.timer ? pill.elapsed_width + 6 : 0), 0.01)
            compare(pill.height, 30)
        }

        function test_the_pill_stays_flush_right() {
            const win = createTemporaryObject(window_component, scene)
            win.write_for_test("session_active", true)
            win.write_for_test("session_started", true)
            const pill = findChild(win.contentItem, "StatusPill")
            const header = findChild(win.contentItem, "LiveHeader")
            const right = pill.mapToItem(header, pill.width, 0).x
            compare(right, header.width - 16)
            win.write_for_test("session_elapsed_text", "123:45")
            compare(pill.mapToItem(header, pill.width, 0).x, header.width - 16)
        }
    }
}
