import QtQuick
import QtTest
import Vokari.Ui

// Shift+Tab retraces Tab on the settings pages: a walk backwards from the close button meets the
// controls of a walk forwards in the opposite order, each walk passing the window's one invisible
// stop beside the close button. The one step it leaves out is the voice field's own: Shift+Tab
// there goes to the key button (Doubao) or the workspace field (Qwen), past the guide card.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        SettingsTestWindow {
            // The window's first states, set through the tests' seam.
            Component.onCompleted: {
                write_for_test("doubao_voice_options", ["温柔女声", "沉稳男声", "活力女声"])
                write_for_test("qwen_voice_options", ["Tina", "Cindy", "Ethan", "Serena", "Harvey", "Raymond", "Nova"])
            }
        }
    }

    TestCase {
        name: "SettingsTabOrder"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            win.requestActivate()
            tryCompare(win, "active", true)
            tryVerify(() => win.activeFocusItem !== null)
        }

        // A focused control by the names of the items round it; the window's invisible stops by
        // their own.
        function name_of(item) {
            const names = []
            for (let up = item; up && names.length < 3; up = up.parent) {
                if (up.objectName)
                    names.push(up.objectName)
            }
            return names.join("/")
        }
        function invisible(name) {
            return name.startsWith("first_anchor") || name.startsWith("last_anchor")
        }
        // From the close button round to it again, pressing Tab (or Shift+Tab).
        function walk(backward) {
            findChild(win.contentItem, "SettingsCloseButton").forceActiveFocus(Qt.TabFocusReason)
            const close_name = name_of(win.activeFocusItem)
            const seen = []
            for (let i = 0; i < 60; ++i) {
                keyClick(backward ? Qt.Key_Backtab : Qt.Key_Tab, backward ? Qt.ShiftModifier : Qt.NoModifier)
                const name = name_of(win.activeFocusItem)
                if (name === close_name)
                    return seen
                seen.push(name)
            }
            fail((backward ? "Shift+Tab" : "Tab") + " never came back to the close button: " + seen.join(", "))
        }

        function test_shift_tab_retraces_tab_data() {
            return [
                { tag: "Doubao, signed in", page: 0, service: 0, signed_in: true, skipped: ["OpenGuideButton"] },
                { tag: "Qwen, signed in", page: 0, service: 3, signed_in: true, skipped: ["OpenGuideButton"] },
                { tag: "Doubao, signed out", page: 0, service: 0, signed_in: false, skipped: [] },
                { tag: "general", page: 2, service: 0, signed_in: true, skipped: [] },
                { tag: "account", page: 3, service: 0, signed_in: true, skipped: [] },
                { tag: "contact", page: 5, service: 0, signed_in: true, skipped: [] },
            ]
        }
        function test_shift_tab_retraces_tab(data) {
            win.write_for_test("signed_in", data.signed_in)
            win.write_for_test("service_provider", data.service)
            win.write_for_test("settings_page", data.page)
            waitForRendering(win.contentItem)
            const forwards = walk(false)
            const backwards = walk(true)
            // One invisible stop each way, next to the close button.
            compare(forwards.filter(invisible).length, 1, forwards.join(", "))
            verify(invisible(forwards[forwards.length - 1]), forwards.join(", "))
            compare(backwards.filter(invisible).length, 1, backwards.join(", "))
            verify(invisible(backwards[0]), backwards.join(", "))
            const expected = forwards.filter(n => !invisible(n) && !data.skipped.some(s => n.startsWith(s))).reverse()
            compare(backwards.filter(n => !invisible(n)), expected)
            for (const s of data.skipped)
                verify(forwards.some(n => n.startsWith(s)), s + " is not on the page")
            if (data.page === 0)
                verify(forwards.some(n => n.indexOf("VoiceChoiceField") >= 0), forwards.join(", "))
        }

        // A page chosen with the mouse while a control of the page before held the keyboard: the
        // keys go to the entry of the page chosen, and each Tab from there reaches a control one
        // can see, never the page's empty slot or the window's anchors.
        function test_keys_after_a_page_chosen_with_the_mouse_data() {
            return [
                { tag: "audio to general", from: 1, tabs: 9, to: 2 },
                { tag: "general to account", from: 2, tabs: 8, to: 3 },
                { tag: "account to API usage", from: 3, tabs: 8, to: 4 },
                { tag: "audio to translation", from: 1, tabs: 11, to: 0 },
                // The keys on the header's refresh button, which goes with the page.
                { tag: "API usage to contact", from: 4, tabs: 7, to: 5 },
                { tag: "audio to general, refresh button", from: 1, tabs: 7, to: 2 },
            ]
        }
        function test_keys_after_a_page_chosen_with_the_mouse(data) {
            win.write_for_test("signed_in", true)
            win.write_for_test("settings_page", data.from)
            waitForRendering(win.contentItem)
            findChild(win.contentItem, "SettingsCloseButton").forceActiveFocus(Qt.TabFocusReason)
            for (let i = 0; i < data.tabs; ++i)
                keyClick(Qt.Key_Tab)
            verify(name_of(win.activeFocusItem).indexOf("SettingsNavItem") < 0, "no page control had the keys: "
                   + name_of(win.activeFocusItem))
            mouseClick(findChild(win.contentItem, "SettingsNavItem" + data.to))
            tryVerify(() => win.activeFocusItem && win.activeFocusItem.objectName === "SettingsNavItem" + data.to,
                      1000, "the keys are on " + name_of(win.activeFocusItem))
            // The window's own stop at the wrap, beside the close button, is the only other one.
            for (let i = 0; i < 4; ++i) {
                keyClick(Qt.Key_Tab)
                let item = win.activeFocusItem
                if (name_of(item).startsWith("first_anchor")) {
                    keyClick(Qt.Key_Tab)
                    item = win.activeFocusItem
                    compare(item.objectName, "SettingsCloseButton")
                }
                const name = name_of(item)
                verify(!invisible(name) && item.visible && item.width > 0 && item.height > 0,
                       "Tab " + (i + 1) + " reached " + name)
            }
        }
    }
}
