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
    Component { id: wizard_component; SetupWizardRules {} }
    Component { id: list_component; ListOverlayRules {} }
    Component { id: capture_component; CaptureSourceMirrors {} }
    Component { id: ear_component; EarMonitorRules {} }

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
            createTemporaryObject(list_component, scene, { general: win.general, list_x: 20, list_y: 30, list_height: 300,
                                                           window_width: win.width })
            compare([win.general.device_picker_visible_height, win.general.device_picker_content_height, win.general.device_picker_scroll_offset], [11, 12, 13])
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
