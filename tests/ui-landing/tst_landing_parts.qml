import QtQuick
import QtTest
import Vokari.Ui

// The landing's building blocks on their own: text with fixed lines, icons by name, the button's
// focus and keys, the field's placeholder.
Item {
    id: scene
    width: 600
    height: 400

    Component {
        id: text_component
        LandingText {}
    }
    Component {
        id: icon_component
        LandingIcon {}
    }
    Component {
        id: button_component
        LandingButton { width: 120; height: 44; label: "Go" }
    }
    Component {
        id: holder_component
        Item {
            property int passed: 0
            property alias button: inner
            width: 300
            height: 100
            Keys.onPressed: (event) => { passed += 1; event.accepted = true }
            LandingButton { id: inner; x: 20; y: 20; width: 120; height: 44; label: "Go" }
        }
    }
    Component {
        id: field_component
        LandingTextField { width: 200; placeholder: "Enter phone number"; label: "Phone number" }
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        name: "LandingParts"
        when: windowShown

        function test_lines_are_exactly_one_point_six_times_the_size() {
            const t = createTemporaryObject(text_component, scene, { text: "one\ntwo" })
            compare(t.line_height, 25.6)
            fuzzyCompare(t.implicitHeight, 51.2, 1e-6)
            t.font_size = 20
            fuzzyCompare(t.implicitHeight, 64, 1e-6)
            // A line height the user sets stays put when the size changes.
            t.line_height = 13
            t.font_size = 30
            verify(t.implicitHeight >= t.sample_height)
            t.font_size = 8
            fuzzyCompare(t.implicitHeight, 26, 1e-6)
        }

        function test_empty_text_keeps_one_natural_line() {
            const t = createTemporaryObject(text_component, scene, { text: "", line_height: 4 })
            verify(t.sample_height > 4)
            compare(t.implicitHeight, t.sample_height)
        }

        // The measuring sample is never drawn and never reaches assistive technology.
        function test_sample_is_hidden_from_accessibility() {
            const t = createTemporaryObject(text_component, scene, { text: "Hello" })
            const texts = []
            const walk = (item) => {
                if (item.text !== undefined && item.font !== undefined)
                    texts.push(item)
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(t)
            compare(texts.length, 2)
            const sample = texts.find(x => x.text === "Mg")
            verify(sample)
            compare(sample.Accessible.ignored, true)
            compare(t.text_item.Accessible.name, "Hello")
            compare(t.text_item.Accessible.ignored, false)
        }

        function test_medium_weight_reaches_the_sample() {
            const t = createTemporaryObject(text_component, scene, { text: "x", medium: true })
            compare(t.text_item.font.weight, Font.Medium)
            t.medium = false
            compare(t.text_item.font.weight, Font.Normal)
        }

        function test_icons_by_exact_name_data() {
            return [
                { tag: "globe", icon: "globe", arrow: false },
                { tag: "play", icon: "play", arrow: false },
                { tag: "empty", icon: "", arrow: true },
                { tag: "unknown", icon: "arrow", arrow: true },
                { tag: "capitalised", icon: "Globe", arrow: true },
            ]
        }
        function test_icons_by_exact_name(data) {
            const i = createTemporaryObject(icon_component, scene, { icon: data.icon })
            compare(i.path_data === "M 4 12 L 20 12 M 14 6 L 20 12 L 14 18", data.arrow)
        }

        // A click focuses the button and shows its ring 7 px outside; Space and Return repeat.
        function test_button_takes_focus_on_click_and_repeats_on_keys() {
            const b = createTemporaryObject(button_component, scene, { x: 50, y: 50 })
            const spy = createTemporaryObject(spy_component, scene, { target: b, signalName: "clicked" })
            const ring = findChild(b, "focus_ring")
            compare(ring.visible, false)
            compare(ring.x, -7)
            compare(ring.width, b.width + 14)
            mouseClick(b)
            compare(spy.count, 1)
            compare(b.has_focus, true)
            compare(ring.visible, true)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(spy.count, 3)
            // Other keys go on to the surroundings.
            keyClick(Qt.Key_A)
            compare(spy.count, 3)
            b.Accessible.pressAction()
            compare(spy.count, 4)
            b.enabled = false
            compare(b.opacity, 0.55)
            mouseClick(b)
            b.Accessible.pressAction()
            compare(spy.count, 4)
        }

        // Keys other than Space and Return go on to the surroundings.
        function test_other_keys_pass_through_a_focused_button() {
            const holder = createTemporaryObject(holder_component, scene, { x: 0, y: 250 })
            const spy = createTemporaryObject(spy_component, scene, { target: holder.button, signalName: "clicked" })
            mouseClick(holder.button)
            compare(spy.count, 1)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Escape)
            compare(holder.passed, 2)
            keyClick(Qt.Key_Enter)
            compare(spy.count, 2)
            compare(holder.passed, 2)
        }

        function test_placeholder_hides_while_there_is_text() {
            const f = createTemporaryObject(field_component, scene, { x: 20, y: 200 })
            const placeholder = findChild(f, "placeholder")
            compare(placeholder.text, "Enter phone number")
            mouseClick(f.input)
            keyClick(Qt.Key_5)
            compare(placeholder.text, "")
            keyClick(Qt.Key_Backspace)
            compare(placeholder.text, "Enter phone number")
            compare(findChild(f, "focus_ring").visible, true)
            f.editable = false
            keyClick(Qt.Key_7)
            compare(f.text, "")
        }
    }
}
