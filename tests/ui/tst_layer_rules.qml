import QtQuick
import QtTest
import Vokari.Ui

// The change rules that layers install: what they write, when, and what they leave alone.
Item {
    id: scene
    width: 400
    height: 300

    // Stands in for the window: the properties the layers write into.
    QtObject {
        id: fake_window
        readonly property AccountState account: AccountState {
            service_picker_highlight: -1
        }
        readonly property GeneralState general: GeneralState {
            device_picker_visible_height: -1
            device_picker_content_height: -1
            device_picker_scroll_offset: -1
            onDevice_picker_visible_heightChanged: fake_window.writes.push("a")
            onDevice_picker_content_heightChanged: fake_window.writes.push("b")
            onDevice_picker_scroll_offsetChanged: fake_window.writes.push("c")
            list_popup_x: -1
            list_popup_width: -1
            list_popup_y: -1
            list_popup_height: -1
        }
        property var writes: []
    }

    Component { id: window_component; MainWindow {} }
    Component { id: overflow_component; LayerOverflowRule {} }
    Component { id: library_component; VoiceLibraryRules {} }
    Component { id: wizard_component; SetupWizardRules {} }
    Component { id: list_component; ListOverlayRules {} }
    Component { id: mirror_component; RootMirror {} }
    Component { id: capture_component; CaptureSourceMirrors {} }
    Component { id: ear_component; EarMonitorRules {} }
    Component { id: focusable; Rectangle { width: 10; height: 10; activeFocusOnTab: true } }

    SignalSpy { id: spy }

    TestCase {
        name: "LayerRules"
        when: windowShown

        function test_overflow_data() {
            return [
                { tag: "taller", content: 301, visible: 300, overflows: true },
                { tag: "equal heights", content: 300, visible: 300, overflows: false },
                { tag: "shorter", content: 10, visible: 300, overflows: false },
            ]
        }

        function test_overflow(data) {
            const at_creation = createTemporaryObject(overflow_component, scene,
                                                      { content_height: data.content, visible_height: data.visible })
            compare(at_creation.content_overflows, data.overflows)
            const later = createTemporaryObject(overflow_component, scene, { visible_height: data.visible })
            compare(later.content_overflows, false)
            later.content_height = data.content
            compare(later.content_overflows, data.overflows)
        }

        function test_library_status_text_resets_the_highlight_and_counts() {
            const r = createTemporaryObject(library_component, scene, { status_text: "saved" })
            compare(r.status_change_count, 0)           // the value at creation causes nothing
            r.focus_zone = 3
            r.secondary_zone = 2
            r.status_text = "deleted"
            compare(r.focus_zone, 99)
            compare(r.secondary_zone, 99)
            compare(r.status_change_count, 1)
            r.status_text = "renamed"                   // one non-empty text to another counts again
            compare(r.status_change_count, 2)
            r.focus_zone = 4
            r.status_text = ""                          // the empty text does nothing
            compare(r.focus_zone, 4)
            compare(r.status_change_count, 2)
        }

        function test_library_counter_saturates() {
            const r = createTemporaryObject(library_component, scene, { status_change_count: 2147483647 })
            r.status_text = "x"
            compare(r.status_change_count, 2147483647)
        }

        function test_zone_triggers_data() {
            return [
                { tag: "library 0", component: library_component, zone: 0 },
                { tag: "library 5", component: library_component, zone: 5 },
            ]
        }

        function test_zone_triggers(data) {
            const r = createTemporaryObject(data.component, scene)
            compare(r.focus_zone, 99)
            const trigger = "zone_" + data.zone + "_focused"
            r[trigger] = true
            compare(r.focus_zone, data.zone)
            r.focus_zone = 77
            r[trigger] = false                          // losing the focus leaves the highlight
            compare(r.focus_zone, 77)
        }

        function test_focus_trigger_needs_its_gate_data() {
            return [
                { tag: "library", component: library_component },
            ]
        }

        function test_focus_trigger_needs_its_gate(data) {
            const target = createTemporaryObject(focusable, scene)
            const other = createTemporaryObject(focusable, scene)
            const r = createTemporaryObject(data.component, scene, { focus_target: target })
            other.forceActiveFocus()
            r.focus_trigger = true                      // gate closed
            verify(other.activeFocus)
            r.focus_trigger = false
            r.focus_gate = true
            r.focus_trigger = true
            verify(target.activeFocus)
        }

        function test_latch_stays_set() {
            const r = createTemporaryObject(library_component, scene)
            r.latch_trigger = true
            verify(r.latched)
            r.latch_trigger = false
            verify(r.latched)
            const lib = createTemporaryObject(library_component, scene, { latch_trigger: true })
            verify(!lib.latched)                        // true at creation is no change
        }

        function test_wizard_page_change_scrolls_to_top() {
            const r = createTemporaryObject(wizard_component, scene, { visible_height: 300, content_height: 500 })
            verify(r.content_overflows)
            r.scroll_offset = -140
            r.page_index = 2
            compare(r.scroll_offset, 0)
        }

        function test_wizard_content_against_its_slot_data() {
            return [
                { tag: "taller than the slot", content: 251, exceeds: true },
                { tag: "as tall as the slot", content: 250, exceeds: false },
            ]
        }

        function test_wizard_content_against_its_slot(data) {
            const r = createTemporaryObject(wizard_component, scene,
                                            { visible_height: 1000, slot_positions: [0, 250] })
            r.content_height = data.content
            compare(r.content_exceeds_slot, data.exceeds)
            compare(r.content_overflows, false)         // the overflow rule still runs beside it
        }

        function test_list_overlay_publishes_its_geometry() {
            const r = createTemporaryObject(list_component, scene,
                                            { general: fake_window.general, list_x: 12, list_y: 40, list_height: 200,
                                              window_width: 1280 })
            compare(fake_window.general.list_popup_x, 12)
            compare(fake_window.general.list_popup_width, 440)
            compare(fake_window.general.list_popup_y, 40)
            compare(fake_window.general.list_popup_height, 200)
            r.window_width = 400
            compare(fake_window.general.list_popup_width, 360)
            r.list_y = 64
            compare(fake_window.general.list_popup_y, 64)
        }

        function test_list_overlay_without_window_writes_nothing() {
            const r = createTemporaryObject(list_component, scene, { general: null, list_x: 3 })
            r.list_x = 4
            verify(r !== null)
        }

        function test_mirror_writes_at_creation_and_on_change() {
            const m = createTemporaryObject(mirror_component, scene,
                                            { holder: fake_window.account, target: "service_picker_highlight", value: 17 })
            compare(fake_window.account.service_picker_highlight, 17)
            m.value = 23
            compare(fake_window.account.service_picker_highlight, 23)
            m.holder = null                             // the holder gone: nothing is written
            m.value = 5
            compare(fake_window.account.service_picker_highlight, 23)
        }

        function test_capture_source_copies_in_order_b_c_a() {
            fake_window.writes = []
            const first = createTemporaryObject(capture_component, scene,
                                                { general: fake_window.general, visible_height: 1, content_height: 2, scroll_offset: 3 })
            compare(fake_window.writes, ["b", "c", "a"])
            first.destroy()
            // A picker shown again writes its own values, so nothing of the earlier one is kept.
            createTemporaryObject(capture_component, scene, { general: fake_window.general, visible_height: 7, content_height: 8,
                                                              scroll_offset: 9 })
            compare([fake_window.general.device_picker_visible_height, fake_window.general.device_picker_content_height,
                     fake_window.general.device_picker_scroll_offset], [7, 8, 9])
        }

        function test_layers_write_into_the_real_window() {
            const win = createTemporaryObject(window_component, scene)
            createTemporaryObject(capture_component, scene, { general: win.general, visible_height: 11, content_height: 12, scroll_offset: 13 })
            createTemporaryObject(mirror_component, scene, { holder: win.account, target: "service_picker_highlight", value: 44 })
            createTemporaryObject(list_component, scene, { general: win.general, list_x: 20, list_y: 30, list_height: 300,
                                                           window_width: win.width })
            compare([win.general.device_picker_visible_height, win.general.device_picker_content_height, win.general.device_picker_scroll_offset], [11, 12, 13])
            compare(win.account.service_picker_highlight, 44)
            compare([win.general.list_popup_x, win.general.list_popup_width, win.general.list_popup_y, win.general.list_popup_height], [20, 440, 30, 300])
            compare(win.general.preferred_window_width, 1280)
        }

        function test_ear_monitor_rules() {
            const reports = []
            let updates = 0
            const r = createTemporaryObject(ear_component, scene, { report_point: Qt.point(100, 40) })
            r.report_anchor.connect((kind, x, y) => reports.push([kind, x, y]))
            r.placement_update.connect(() => ++updates)
            r.report_point = Qt.point(200, 60)
            compare(reports, [[0, 218, 71]])
            r.anchor = Qt.point(5, 5)
            r.placement_length = 12
            compare(updates, 2)
            r.source_length = 33
            r.watched_int = 1
            compare(r.copied_length, 33)
            r.source_flag = true
            r.watched_flag = true
            verify(r.copied_flag)
        }
    }
}
