import QtQuick
import QtTest
import Vokari.Ui

// The ear-monitor panel on the real window component, with handlers that behave like the
// application's: the preview writes the volume, a save may fail.
Item {
    id: scene
    width: 400
    height: 600

    Component {
        id: window_component
        MainWindow {}
    }
    // The ear-monitor button as the window hands it to the panel: an item at a known place.
    property Item ear_button: null
    Component {
        id: panel_component
        EarMonitorPanel { button: scene.ear_button }
    }
    Component {
        id: button_stand_in
        Item {}
    }
    Component {
        id: workspace_component
        MainWindow {
            width: 1100
            height: 720
            // The window's first states, set through the tests' seam.
            Component.onCompleted: {
                write_for_test("startup_state_loaded", true)
                write_for_test("signed_in", true)
            }
        }
    }

    TestCase {
        name: "EarMonitor"
        when: windowShown

        property var win
        property var panel
        property var previews: []
        property var saves: []
        property bool save_fails: false

        function init() {
            win = createTemporaryObject(window_component, scene)
            previews = []
            saves = []
            save_fails = false
            win.write_for_test("monitor_enabled", true)
            win.write_for_test("monitor_volume", 15)
            win.write_for_test("voice_output_ready", true)
            win.devices_controller.monitor_volume_preview_requested.connect(v => {
                previews.push(v)
                if (win.devices.monitor_enabled)
                    win.write_for_test("monitor_volume", Math.max(0, Math.min(100, v)))
            })
            win.devices_controller.monitor_volume_requested.connect(v => saves.push(v))
            win.devices_controller.monitor_switch_requested.connect(on => {
                if (save_fails) {
                    win.write_for_test("monitor_enabled", false)
                    win.write_for_test("monitor_error_text", "无法保存耳返设置，已恢复原设置。")
                } else {
                    win.write_for_test("monitor_enabled", on)
                }
            })
            win.write_for_test("ear_monitor_panel_open", true)
            place_button(300, 500, 60, 42)
            panel = createTemporaryObject(panel_component, scene, { window: win })
            // The window destroys the panel when its flag goes false.
            win.devices.ear_monitor_panel_open_changed.connect(() => { if (!win.devices.ear_monitor_panel_open && panel) panel.destroy() })
            // The card's column is laid out before the first frame.
            tryVerify(() => findChild(panel, "volume_slider").y > 0)
        }
        function cleanup() {
            Theme.dark_mode = false
        }
        function place_button(x, y, w, h) {
            const button = createTemporaryObject(button_stand_in, win.contentItem, { x: x, y: y, width: w, height: h })
            scene.ear_button = button
        }
        function card() {
            return findChild(panel, "monitor_card")
        }
        function slider() {
            return findChild(panel, "volume_slider")
        }

        function test_placement_and_growth() {
            const c = card()
            compare(c.width, 320)
            compare(c.x + c.width, 360, "right edge on the button's right edge")
            compare(c.y + c.height, 488, "12 px above the button")
            const before = c.height
            win.write_for_test("voice_output_ready", false)
            win.write_for_test("monitor_error_text", "无法保存耳返设置，已恢复原设置。")
            tryVerify(() => c.height > before)
            compare(c.y + c.height, 488, "the card grows upwards")
            // Both notices, speaker first, 10 px apart.
            const speaker = findChild(c, "speaker_notice"), error = findChild(c, "error_notice")
            compare(error.y, speaker.y + speaker.height + 10)
            Theme.dark_mode = true
            compare(speaker.item.color.toString(), "#f06363")
            place_button(0, 0, 0, 0)
            compare(c.x, 16)
            compare(c.y, 16)
        }

        // The window's own card stands over the button the window is handed, and follows it.
        function test_the_window_card_follows_its_button() {
            // The window's own layer is the panel here: the test's second one goes first.
            panel.destroy()
            panel = null
            const layer = findChild(win.contentItem, "EarMonitorPanel")
            verify(layer)
            // This window has no control bar: the stand-in is its button.
            layer.button = Qt.binding(() => scene.ear_button)
            const c = findChild(layer, "monitor_card")
            const corner = () => {
                const p = c.mapToItem(null, 0, 0)
                return [p.x + c.width, p.y + c.height]
            }
            tryVerify(() => corner()[0] === 360 && corner()[1] === 488, 5000, JSON.stringify(corner()))
            // The window's edge holds the card 16 px in.
            place_button(200, 400, 60, 42)
            tryVerify(() => corner()[0] === 16 + c.width && corner()[1] === 388, 5000, JSON.stringify(corner()))
            win.write_for_test("ear_monitor_panel_open", false)
            tryVerify(() => !findChild(win.contentItem, "EarMonitorPanel"))
        }

        function test_a_failed_switch_ends_in_the_state_in_force() {
            save_fails = true
            win.write_for_test("monitor_enabled", false)
            const sw = findChild(panel, "monitor_switch")
            mouseClick(sw)
            compare(sw.checked, false)
            compare(win.devices.monitor_error_text, "无法保存耳返设置，已恢复原设置。")
            verify(findChild(card(), "error_notice").item)
            compare(slider().enabled, false)
            compare(findChild(card(), "volume_percent").text, "15%")
        }

        function test_keys_preview_each_step_and_save_on_release() {
            slider().forceActiveFocus(Qt.TabFocusReason)
            keyPress(Qt.Key_Right)
            keyPress(Qt.Key_Right)
            compare(previews, [16, 17])
            compare(saves, [])
            keyRelease(Qt.Key_Right)
            compare(saves, [17])
            compare(findChild(card(), "volume_percent").text, "17%")
            // The filled side is the volume.
            const track = findChild(slider(), "slider_track")
            fuzzyCompare(findChild(track, "slider_fill").width, track.width * 0.17, 0.5)
        }

        // However a change ends, the last previewed volume is saved.
        function test_a_change_cut_short_is_saved_data() {
            return [
                { tag: "escape", end: "escape" },
                { tag: "outside click", end: "backdrop" },
                { tag: "closed by the window", end: "flag" }
            ]
        }
        function test_a_change_cut_short_is_saved(row) {
            slider().forceActiveFocus(Qt.TabFocusReason)
            keyPress(Qt.Key_Right)
            compare(previews, [16])
            if (row.end === "escape")
                keyClick(Qt.Key_Escape)
            else if (row.end === "backdrop")
                mouseClick(findChild(panel, "backdrop_touch"), 5, 5)
            else
                win.write_for_test("ear_monitor_panel_open", false)
            compare(win.devices.ear_monitor_panel_open, false)
            compare(saves, [16])
            keyRelease(Qt.Key_Right)
        }

        function test_a_pointer_drag_previews_and_saves_once() {
            const s = slider()
            mousePress(s, 2, s.height / 2)
            mouseMove(s, s.width / 2, s.height / 2)
            verify(previews.length > 0)
            // Nothing is kept while the drag lasts; its end keeps the last value.
            compare(saves, [])
            mouseRelease(s, s.width / 2, s.height / 2)
            compare(saves, [previews[previews.length - 1]])
        }

        function test_switch_keys_and_ring() {
            const sw = findChild(panel, "monitor_switch")
            mouseClick(sw)
            compare(win.devices.monitor_enabled, false)
            compare(sw.keyboard_focused, false, "a click shows no ring")
            findChild(sw, "switch_keys").forceActiveFocus(Qt.TabFocusReason)
            compare(sw.keyboard_focused, true)
            keyClick(Qt.Key_Space)
            compare(win.devices.monitor_enabled, true)
            compare(sw.checked, true)
            keyClick(Qt.Key_Return)
            compare(sw.checked, false)
            // Escape is not the switch's: it reaches the card and closes the panel.
            keyClick(Qt.Key_Escape)
            compare(win.devices.ear_monitor_panel_open, false)
        }

        // On the window the card stands above the control bar's own button, handed over by the
        // workspace: right edges aligned, 12 px above it.
        function test_the_window_card_stands_at_the_control_bar_button() {
            win.write_for_test("ear_monitor_panel_open", false)
            tryVerify(() => !panel)
            const shown = createTemporaryObject(workspace_component, scene)
            shown.show()
            const button = findChild(shown.contentItem, "ear_monitor_button")
            verify(button)
            tryVerify(() => button.width > 0)
            shown.write_for_test("ear_monitor_panel_open", true)
            const layer = findChild(shown.contentItem, "EarMonitorPanel")
            verify(layer)
            compare(layer.button, button)
            const c = findChild(layer, "monitor_card")
            const b = button.mapToItem(null, 0, 0)
            tryVerify(() => {
                const p = c.mapToItem(null, 0, 0)
                return p.x + c.width === b.x + button.width && p.y + c.height === b.y - 12
            }, 5000, JSON.stringify([c.mapToItem(null, 0, 0), c.width, c.height, b, button.width]))
        }

        // On the window the card takes the keyboard as the panel opens, and its controls stand in
        // the window's Tab chain after the workspace's: Tab walks them and on into the workspace,
        // Shift+Tab from the card back to the workspace's last control, which the panel leaves usable.
        function test_the_card_stands_in_the_window_tab_chain() {
            win.write_for_test("ear_monitor_panel_open", false)
            tryVerify(() => !panel)
            const shown = createTemporaryObject(workspace_component, scene)
            shown.show()
            shown.requestActivate()
            tryVerify(() => shown.active)
            const name = () => shown.activeFocusItem ? shown.activeFocusItem.objectName : ""
            const walk = (key, modifiers) => { keyClick(key, modifiers); return name() }
            // The workspace's first control (the sidebar's first mode entry) and its last (the
            // ear-monitor button).
            const first = "mode_meeting"
            const last = "monitor_keys"
            shown.write_for_test("ear_monitor_panel_open", true)
            tryVerify(() => name() === "card_keys", 5000, name())
            compare(walk(Qt.Key_Tab), "switch_keys")
            compare(walk(Qt.Key_Tab), "volume_slider")
            compare(walk(Qt.Key_Tab), first)
            verify(shown.devices.ear_monitor_panel_open)
            compare(walk(Qt.Key_Tab, Qt.ShiftModifier), "volume_slider")
            // Shift+Tab passes over the card's own scope, which holds the switch.
            compare(walk(Qt.Key_Tab, Qt.ShiftModifier), "switch_keys")
            compare(walk(Qt.Key_Tab, Qt.ShiftModifier), last)
            // Back into the card, whose scope hands the focus to the control that had it.
            compare(walk(Qt.Key_Tab), "switch_keys")
            keyClick(Qt.Key_Escape)
            verify(!shown.devices.ear_monitor_panel_open)
            compare(walk(Qt.Key_Tab), first)
        }

        function test_set_value_action() {
            card().set_value_action("37.5")
            compare(previews, [38])
            compare(saves, [38])
            card().set_value_action("loud")
            compare(saves, [38])
        }

        function test_a_click_on_the_card_keeps_it_open() {
            mouseClick(card(), 5, card().height - 5)
            compare(win.devices.ear_monitor_panel_open, true)
            mouseClick(findChild(panel, "anchor_touch"))
            compare(win.devices.ear_monitor_panel_open, false)
        }

        function test_button_toggles_the_panel_and_closes_other_overlays() {
            win.write_for_test("ear_monitor_panel_open", false)
            // Gone before the bar comes, as the window's layer takes it away: its popup would
            // stand above the bar.
            tryVerify(() => !panel)
            const button = createTemporaryObject(Qt.createComponent("qrc:/qt/qml/Vokari/Ui/ControlBar.qml"), scene,
                                                 { window: win, width: 400 })
            const ear = findChild(button, "ear_monitor_button")
            win.write_for_test("language_picker_open", true)
            win.write_for_test("monitor_volume", 0)
            compare(ear.status_text, "耳返已开启，混入音量 0%")
            mouseClick(findChild(ear, "monitor_touch"))
            compare(win.devices.ear_monitor_panel_open, true)
            compare(win.devices.language_picker_open, false)
            compare(button.ear_monitor_button, ear)
            compare(ear.height, 42)
            // In venue interpretation an activation changes nothing.
            win.write_for_test("ear_monitor_panel_open", false)
            win.write_for_test("session_mode", 2)
            ear.clicked()
            compare(win.devices.ear_monitor_panel_open, false)
        }
    }
}
