import QtQuick
import QtTest
import Vokari.Ui

// The change rules that layers install: what they write, when, and what they leave alone.
Item {
    id: scene
    width: 400
    height: 300

    Component { id: window_component; MainWindow {} }
    Component { id: overflow_component; LayerOverflowRule {} }
    Component { id: wizard_component; SetupWizardRules {} }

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

        function test_the_real_window_starts_at_its_preferred_width() {
            const win = createTemporaryObject(window_component, scene)
            compare(win.width, 1280)
            compare(win.height, 880)
        }
    }
}
