import QtQuick
import QtTest
import Vokari.Ui

// The landing screen host on the real window: when it exists, which child it shows, its scrim, the
// pointer it eats and the focus trap.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        LandingWindow {}
    }

    TestCase {
        name: "LandingHost"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
            // The landing takes the focus once the window has it.
            tryVerify(() => win.activeFocusItem !== null)
        }
        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
        }
        function screen() {
            return findChild(win.contentItem, "LandingScreen")
        }
        // Tab-reachable items of the landing page in the order Tab visits them.
        function tab_cycle(forward, steps) {
            const seen = []
            for (let i = 0; i < steps; ++i) {
                keyClick(Qt.Key_Tab, forward ? Qt.NoModifier : Qt.ShiftModifier)
                seen.push(win.activeFocusItem)
            }
            return seen
        }
        // The screen's content stands in its popup, in the window's overlay.
        function inside(item) {
            for (let it = item; it; it = it.parent)
                if (it === screen().dialog_popup.contentItem)
                    return true
            return false
        }

        function test_which_child_data() {
            return [
                { tag: "before start-up", loaded: false, signed: false, ask: false, screen: false, page: false },
                { tag: "signed out", loaded: true, signed: false, ask: false, screen: true, page: true },
                { tag: "signed out and asked", loaded: true, signed: false, ask: true, screen: true, page: true },
                { tag: "signed in and asked", loaded: true, signed: true, ask: true, screen: true, page: false },
                { tag: "signed in", loaded: true, signed: true, ask: false, screen: false, page: false },
            ]
        }
        function test_which_child(data) {
            win.write_for_test("startup_state_loaded", data.loaded)
            win.write_for_test("signed_in", data.signed)
            win.write_for_test("sign_in_dialog_open", data.ask)
            compare(screen() !== null, data.screen)
            if (!data.screen)
                return
            compare(findChild(screen(), "LandingPage") !== null, data.page)
            compare(findChild(screen(), "sign_in_panel_slot").item !== null, !data.page)
        }

        function test_background_colours_data() {
            return [
                { tag: "page light", signed: false, dark: false, colour: Qt.rgba(0xFA / 255, 0xFA / 255, 0xFA / 255, 1) },
                { tag: "page dark", signed: false, dark: true, colour: Qt.rgba(0x1F / 255, 0x1F / 255, 0x1F / 255, 1) },
                { tag: "scrim light", signed: true, dark: false, colour: Qt.rgba(0x11 / 255, 0x11 / 255, 0x11 / 255, 97 / 255) },
                { tag: "scrim dark", signed: true, dark: true, colour: Qt.rgba(0, 0, 0, 153 / 255) },
            ]
        }
        function test_background_colours(data) {
            win.write_for_test("signed_in", data.signed)
            win.write_for_test("sign_in_dialog_open", true)
            Theme.dark_mode = data.dark
            const c = findChild(screen(), "landing_background").color
            fuzzyCompare(c.r, data.colour.r, 0.003)
            fuzzyCompare(c.g, data.colour.g, 0.003)
            fuzzyCompare(c.b, data.colour.b, 0.003)
            fuzzyCompare(c.a, data.colour.a, 0.003)
        }

        // The scrim's touch area takes presses, hover and wheel before the workspace sees them.
        function test_scrim_eats_the_pointer() {
            win.write_for_test("signed_in", true)
            win.write_for_test("sign_in_dialog_open", true)
            const area = findChild(screen(), "landing_touch_area")
            compare(area.hoverEnabled, true)
            compare(area.acceptedButtons, Qt.AllButtons)
            const spy = createTemporaryObject(spy_component, scene, { target: area, signalName: "wheel" })
            mouseWheel(area, 5, 5, 0, -120)
            compare(spy.count, 1)
            mouseMove(area, 5, 5)
            compare(area.containsMouse, true)
            const pressed = createTemporaryObject(spy_component, scene, { target: area, signalName: "pressed" })
            mouseClick(area, 5, 5)
            compare(pressed.count, 1)
        }

        function test_creation_moves_focus_to_the_start_anchor() {
            compare(win.activeFocusItem, screen().start_anchor)
        }

        function test_hifi_guide_keeps_the_focus() {
            win.write_for_test("signed_in", true)
            compare(screen(), null)
            win.navigation.focus_window_keys()
            const holder = win.activeFocusItem
            win.write_for_test("hifi_guide_open", true)
            win.write_for_test("signed_in", false)
            verify(screen() !== null)
            compare(win.activeFocusItem, holder)
            win.write_for_test("hifi_guide_open", false)
            win.write_for_test("signed_in", true)
            win.write_for_test("signed_in", false)
            compare(win.activeFocusItem, screen().start_anchor)
        }

        // Tab cycles inside the page and Shift+Tab walks it backwards; nothing outside gets focus.
        function test_focus_cycles_inside() {
            const forward = tab_cycle(true, 40)
            for (const item of forward)
                verify(inside(item), "Tab left the landing screen")
            const names = forward.map(i => i.objectName)
            const first = names.indexOf("focus_target")
            verify(first >= 0)
            // The cycle repeats: the first stop comes back after one full lap.
            const lap = forward.slice(1).indexOf(forward[0]) + 1
            verify(lap > 5, "lap " + lap)
            compare(forward[lap], forward[0])
            const backward = tab_cycle(false, 2 * lap)
            for (const item of backward)
                verify(inside(item), "Shift+Tab left the landing screen")
            // Every stop is a control: the wrap does not rest on an anchor, which shows no focus.
            const anchors = [screen().start_anchor, screen().end_anchor]
            for (const item of forward.concat(backward))
                verify(anchors.indexOf(item) < 0, "Tab rested on an anchor")
            // Backwards is the same cycle reversed, across the wrap as well.
            for (let k = 0; k < Math.min(backward.length, forward.length - 1); ++k)
                compare(backward[k], forward[forward.length - 2 - k], "step " + k)
        }

        function test_sign_in_panel_trap_keeps_focus_inside_too() {
            win.write_for_test("signed_in", true)
            win.write_for_test("sign_in_dialog_open", true)
            const seen = tab_cycle(true, 6).concat(tab_cycle(false, 6))
            for (const item of seen)
                verify(inside(item), "focus left the landing screen")
            for (const item of seen)
                verify(item !== screen().start_anchor && item !== screen().end_anchor, "Tab rested on an anchor")
        }
    }

    Component {
        id: spy_component
        SignalSpy {}
    }
}
