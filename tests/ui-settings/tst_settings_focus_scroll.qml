import QtQuick
import QtTest
import Vokari.Ui

// Every settings page at the smallest window: the control Tab or Shift+Tab reaches is scrolled
// into the page's view, wherever it lies in the page's column.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        SettingsTestWindow {
            width: minimumWidth
            height: minimumHeight
        }
    }

    TestCase {
        name: "SettingsFocusScroll"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            win.requestActivate()
            tryCompare(win, "active", true)
            tryVerify(() => win.activeFocusItem !== null)
        }
        function cleanup() { UiText.english = false }

        function viewport_of(item) {
            for (let up = item; up; up = up.parent) {
                if (up.objectName === "settings_page_viewport")
                    return up
            }
            return null
        }
        // Where a control lies in its page's view, or why it is not there.
        function out_of_view(item) {
            const view = viewport_of(item)
            if (!view)
                return ""
            const r = item.mapToItem(view, 0, 0, item.width, item.height)
            if (r.y < -0.5 || r.y + r.height > view.height + 0.5)
                return item + " at " + Math.round(r.y) + " to " + Math.round(r.y + r.height) + " in a view "
                        + Math.round(view.height) + " high"
            return ""
        }

        function test_the_focused_control_is_in_view_data() {
            const rows = []
            for (const page of [{ n: 0, t: "service" }, { n: 1, t: "audio" }, { n: 2, t: "general" },
                                { n: 3, t: "account" }, { n: 4, t: "api usage" }, { n: 5, t: "contact" }]) {
                for (const english of [false, true]) {
                    // The Windows blocks (the cables, the Hi-Fi Cable guide) make the audio page longest.
                    for (const windows of [false, true])
                        rows.push({ tag: page.t + (english ? ", English" : ", Chinese") + (windows ? ", Windows" : ""),
                                    page: page.n, english: english, windows: windows })
                }
            }
            return rows
        }
        function test_the_focused_control_is_in_view(data) {
            UiText.english = data.english
            win.write_for_test("windows_platform", data.windows)
            win.write_for_test("settings_page", data.page)
            waitForRendering(win.contentItem)
            let scrolled = false
            let reached = 0
            let reached_backwards = 0
            let hifi = false
            for (const shift of [false, true]) {
                for (let i = 0; i < 40; ++i) {
                    // Shift+Tab arrives as Backtab, as the platforms deliver it.
                    keyClick(shift ? Qt.Key_Backtab : Qt.Key_Tab, shift ? Qt.ShiftModifier : Qt.NoModifier)
                    const item = win.activeFocusItem
                    const view = viewport_of(item)
                    if (!view)
                        continue
                    ++reached
                    if (shift)
                        ++reached_backwards
                    if (item.objectName === "HifiGuideButton")
                        hifi = true
                    if (view.contentY > 0)
                        scrolled = true
                    compare(out_of_view(item), "", "after " + (i + 1) + (shift ? " Shift+Tab" : " Tab") + " presses")
                }
            }
            verify(reached > 0, "Tab reached no control of the page")
            verify(reached_backwards > 0, "Shift+Tab reached no control of the page")
            // The audio page is taller than its view at this size: the walk down must scroll it.
            if (data.page === 1)
                verify(scrolled, "the audio page never scrolled")
            if (data.page === 1 && data.windows)
                verify(hifi, "Tab never reached the Hi-Fi Cable guide's button")
        }
    }
}
