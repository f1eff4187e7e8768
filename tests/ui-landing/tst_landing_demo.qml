import QtQuick
import QtTest
import Vokari.Ui

// The landing demo on the real window. Time is driven through the demo timer's own tick, never by
// waiting for it.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        LandingWindow {}
    }

    TestCase {
        name: "LandingDemo"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.write_for_test("english_ui", true)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
            // The landing takes the focus once the window has it.
            tryVerify(() => win.activeFocusItem !== null)
            // The real clock stays out of the way: a slow start must not have ticked already.
            page().demo_timer.stop()
            page().demo_step = 0
        }
        function cleanup() {
            UiText.english = false
        }
        function page() {
            return findChild(win.contentItem, "LandingPage")
        }
        function tick(n) {
            for (let i = 0; i < n; ++i)
                page().demo_timer.triggered()
        }
        function bars(name) {
            const speaker = findChild(page(), name)
            const row = findChild(speaker, "level_row")
            const out = []
            for (let i = 0; i < row.children.length; ++i)
                if (row.children[i].base_height !== undefined)
                    out.push(row.children[i])
            out.sort((a, b) => a.index - b.index)
            return out
        }

        function test_timer_is_an_1800_ms_repeating_tick_bound_to_playing() {
            const timer = page().demo_timer
            compare(timer.interval, 1800)
            compare(timer.repeat, true)
            const pause = findChild(page(), "demo_pause_button")
            mouseClick(pause)
            compare(timer.running, false)
            mouseClick(pause)
            compare(timer.running, true)
        }

        // A window nobody sees keeps no demo clock running; the pause state and the step stay,
        // and showing the window again starts the clock anew. A paused demo stays paused.
        function test_timer_stops_while_the_window_is_not_seen_data() {
            return [
                { tag: "hidden playing", playing: true, away: () => win.hide() },
                { tag: "minimized playing", playing: true, away: () => win.showMinimized() },
                { tag: "hidden paused", playing: false, away: () => win.hide() },
            ]
        }
        function test_timer_stops_while_the_window_is_not_seen(data) {
            const timer = page().demo_timer
            timer.start()
            tick(2)
            if (!data.playing)
                mouseClick(findChild(page(), "demo_pause_button"))
            data.away()
            if (data.tag.startsWith("minimized") && win.visibility !== Window.Minimized)
                skip("this platform does not minimize windows")
            tryVerify(() => !page().demo_seen)
            compare(timer.running, false)
            compare(page().demo_playing, data.playing)
            compare(win.account.landing_demo_playing, data.playing)
            compare(page().demo_step, 2)
            win.showNormal()
            tryVerify(() => page().demo_seen)
            compare(timer.running, data.playing)
            compare(page().demo_step, 2)
        }

        // The loop while playing, one row per step.
        function test_loop_data() {
            return [
                { tag: "0", ticks: 0, s1: "Receiving speech…", t1: "Receiving speech…", p1: true, s2: "Translation ready", p2: false, self: true, step: "01" },
                { tag: "1", ticks: 1, s1: "Translating…", t1: "Translating…", p1: true, s2: "Translation ready", p2: false, self: true, step: "02" },
                { tag: "2", ticks: 2, s1: "Delivered", t1: "Let’s talk about the new project.", p1: false, s2: "Translation ready", p2: false, self: true, step: "03" },
                { tag: "3", ticks: 3, s1: "Translation ready", t1: "Let’s talk about the new project.", p1: false, s2: "Receiving speech…", p2: true, self: false, step: "01" },
                { tag: "5", ticks: 5, s1: "Translation ready", t1: "Let’s talk about the new project.", p1: false, s2: "Delivered", p2: false, self: false, step: "03" },
                { tag: "wraps", ticks: 6, s1: "Receiving speech…", t1: "Receiving speech…", p1: true, s2: "Translation ready", p2: false, self: true, step: "01" },
            ]
        }
        function test_loop(data) {
            tick(data.ticks)
            const p = page()
            const first = findChild(p, "first_message"), second = findChild(p, "second_message")
            compare(first.status_label, data.s1)
            compare(first.translation_text, data.t1)
            compare(first.translation_pending, data.p1)
            compare(findChild(first, "translation_text").color, data.p1 ? Qt.color("#536174") : Qt.color("#234E9E"))
            compare(second.status_label, data.s2)
            compare(second.translation_pending, data.p2)
            compare(findChild(p, "self_speaker").speaking, data.self)
            compare(findChild(p, "partner_speaker").speaking, !data.self)
            const active = [0, 1, 2].filter(i => findChild(p, "demo_step_" + i).active)
            compare(active.length, 1)
            compare(findChild(findChild(p, "demo_step_" + active[0]), "step_number").text, data.step)
        }

        // Paused: both speak, both lines complete, no step lit; resuming shows the same step.
        function test_pause_at_step_4() {
            tick(4)
            const p = page()
            const pause = findChild(p, "demo_pause_button")
            mouseClick(pause)
            compare(p.demo_step, 4)
            compare(findChild(p, "first_message").status_label, "Translation ready")
            compare(findChild(p, "second_message").translation_text, "好的，我们从哪里开始？")
            compare(findChild(p, "self_speaker").speaking, true)
            compare(findChild(p, "partner_speaker").speaking, true)
            compare([0, 1, 2].filter(i => findChild(p, "demo_step_" + i).active).length, 0)
            compare(pause.icon_name, "play")
            compare(pause.Accessible.name, "Resume demo")
            keyClick(Qt.Key_Space)
            compare(p.demo_playing, true)
            compare(findChild(p, "demo_step_1").active, true)
        }

        // The pause lives in the window; a rebuilt page starts at step 0 in the meeting scenario.
        function test_pause_survives_a_sign_in_and_sign_out() {
            tick(2)
            mouseClick(findChild(page(), "in_person_tab"))
            mouseClick(findChild(page(), "demo_pause_button"))
            win.write_for_test("signed_in", true)
            compare(page(), null)
            win.write_for_test("signed_in", false)
            const p = page()
            compare(p.demo_playing, false)
            compare(p.demo_timer.running, false)
            compare(p.demo_step, 0)
            compare(p.demo_in_person, false)
        }

        function test_scenario_tabs_reset_the_step_and_keep_the_lines_in_their_own_language() {
            tick(4)
            const p = page()
            mouseClick(findChild(p, "in_person_tab"))
            compare(p.demo_step, 0)
            compare(p.demo_in_person, true)
            compare(findChild(p, "first_message").source_text, "很高兴见到你，欢迎来到上海。")
            compare(findChild(p, "in_person_tab").label_color, Qt.color("#234E9E"))
            compare(findChild(p, "meetings_tab").label_medium, false)
            tick(2)
            // The selected tab again still restarts the demo.
            mouseClick(findChild(p, "in_person_tab"))
            compare(p.demo_step, 0)
            win.write_for_test("english_ui", false)
            compare(findChild(p, "second_message").source_text, "Thank you. It’s wonderful to be here.")
            compare(findChild(p, "first_message").speaker_label, "你 · 中文")
        }

        function test_tab_geometry_data() {
            return [
                { tag: "1023 chinese", w: 1023, english: false, width: 64, x1: 8, x2: 80, size: 12 },
                { tag: "1024 chinese", w: 1024, english: false, width: 80, x1: 16, x2: 104, size: 14 },
                { tag: "1023 english", w: 1023, english: true, width: 65, x1: 8, x2: 81, size: 12 },
                { tag: "1280 english", w: 1280, english: true, width: 83, x1: 16, x2: 107, size: 14 },
            ]
        }
        function test_tab_geometry(data) {
            win.width = data.w
            win.write_for_test("english_ui", data.english)
            const p = page()
            tryCompare(p, "page_width", data.w)
            const meetings = findChild(p, "meetings_tab"), in_person = findChild(p, "in_person_tab")
            compare(meetings.width, data.width)
            compare(meetings.x, data.x1)
            compare(in_person.x, data.x2)
            compare(meetings.label_size, data.size)
            const center = findChild(p, "demo_center")
            compare(center.width, data.w < 1024 ? 48 : 64)
            compare(findChild(center, "center_caption").y, data.w < 1024 ? 56 : 72)
            compare(findChild(p, "steps_row").x, data.w < 1024 ? 13 : 25)
        }

        // The bars' share of the base height: full at phase 0, the modulo pattern after, 0.3 when quiet.
        function test_level_bars() {
            const self_bars = bars("self_speaker")
            compare(self_bars.length, 12)
            compare(self_bars.map(b => b.level), [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1])
            compare(self_bars.map(b => b.base_height), [8, 16, 24, 16, 32, 40, 28, 36, 20, 28, 16, 8])
            compare(bars("partner_speaker").map(b => b.base_height), [8, 20, 12, 28, 36, 24, 40, 32, 16, 24, 12, 8])
            tick(1)
            fuzzyCompare(self_bars[0].level, 0.5375, 1e-9)
            fuzzyCompare(self_bars[1].level, 0.975, 1e-9)
            const partner = bars("partner_speaker")
            compare(partner[5].level, 0.3)
            // The first line ends: the self side sinks to 0.3 of its heights and fades.
            tick(2)
            compare(self_bars.map(b => b.level), Array(12).fill(0.3))
            tryCompare(self_bars[5], "opacity", 0.35)
            tryCompare(self_bars[5], "height", 40 * 0.3)
            // Bars sit 7 apart, centred in the row, about its middle line.
            compare(self_bars[1].x - self_bars[0].x, 7)
            compare(self_bars[0].x, (findChild(page(), "self_speaker").width - 80) / 2)
        }

        // A move takes 280 ms on the ease-out curve, shown at three ticks of the level clock: the
        // heights at each tick are the curve's, and nothing moves between ticks.
        function test_bars_ease_out_over_280_ms() {
            const bar = bars("self_speaker")[5]
            compare(bar.move_duration, 280)
            compare(bar.move_curve, [0, 0, 0.58, 1])
            const clock = findChild(page(), "level_clock")
            compare(Math.round(clock.interval * bar.move_steps / 10), 28)
            tryCompare(clock, "running", false)
            compare(bar.height, 40)
            tick(1)
            verify(clock.running)
            clock.stop()
            compare(bar.height, 40)
            // Step 1: level 0.35 + 5 × 0.0625 of 40; the partner's bars stay dimmed at 0.3.
            const target = 40 * 0.6625
            const curve = [0.488349, 0.843836, 1]
            for (let i = 0; i < curve.length; ++i) {
                clock.triggered()
                fuzzyCompare(bar.height, 40 + (target - 40) * curve[i], 1e-4)
                compare(bar.opacity, 1)
            }
            compare(clock.running, false)
            compare(bars("partner_speaker")[5].height, 24 * 0.3)
        }
    }
}
