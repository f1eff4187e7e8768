import QtQuick
import QtTest
import Vokari.Ui

// The service-node picker on the window's interface with its real node rule.
Item {
    id: scene
    width: 600
    height: 400

    // The bare window interface: its real state groups, derived states and node rule. Its key
    // scope is this scene's, so the focus can be checked where the keys are sent.
    MainWindowInterface {
        id: host
        width: 600
        height: 400
        // The window's first states, set through the tests' seam.
        Component.onCompleted: {
            write_for_test("session_active", false)
            write_for_test("region_picker_open", true)
            write_for_test("english_ui", false)
            write_for_test("venue_live", false)
            write_for_test("node_picker_highlight", 0)
            write_for_test("service_node_index", WindowEnums.Automatic)
            write_for_test("access_mode", WindowEnums.Managed)
            write_for_test("signed_in", true)
            navigation.keys_scope_ready(window_keys)
            // The node chosen, heard where the program hears it.
            service_keys.service_node_requested.connect((index) => chosen.push(index))
        }
        property var chosen: []
    }
    FocusScope { id: window_keys }
    // The row that opens the picker, in the host window, handed to the picker as it opens.
    property Item opener: null
    Component {
        id: opener_component
        Item {}
    }

    Component {
        id: picker_component
        ServiceNodePicker {}
    }

    TestCase {
        name: "ServiceNodePicker"
        when: windowShown

        function init() {
            host.width = 600
            host.height = 400
            host.write_for_test("region_picker_open", true)
            place_opener(Qt.rect(40, 60, 120, 30))
            host.write_for_test("node_picker_highlight", 0)
            host.write_for_test("service_node_index", 0)
            host.write_for_test("english_ui", false)
            host.write_for_test("session_active", false)
            host.chosen = []
        }

        function place_opener(r) {
            scene.opener = createTemporaryObject(opener_component, host.contentItem, { x: r.x, y: r.y, width: r.width, height: r.height })
        }

        function make() {
            const p = createTemporaryObject(picker_component, scene, { window: host, opener: scene.opener })
            verify(p)
            // The keys go to the picker's card as soon as it shows.
            tryVerify(() => findChild(p, "card").activeFocus)
            return p
        }

        function card(p) { return findChild(p, "card") }

        function test_placement_data() {
            return [
                { tag: "below the anchor", w: 600, h: 400, anchor: Qt.rect(40, 60, 120, 30), x: 40, y: 94 },
                { tag: "near the right edge", w: 600, h: 400, anchor: Qt.rect(500, 60, 80, 30), x: 340, y: 94 },
                { tag: "near the bottom", w: 600, h: 400, anchor: Qt.rect(40, 350, 80, 30), x: 40, y: 256 },
                { tag: "narrow window", w: 260, h: 400, anchor: Qt.rect(40, 60, 80, 30), x: 10, y: 94 },
                { tag: "low window", w: 600, h: 150, anchor: Qt.rect(40, 60, 80, 30), x: 40, y: 10 },
            ]
        }

        function test_placement(data) {
            host.width = data.w
            host.height = data.h
            place_opener(data.anchor)
            const c = card(make())
            compare(c.x, data.x)
            compare(c.y, data.y)
            compare(c.width, 250)
            compare(c.height, 132)
        }

        // The open card stays below its opener as a layout moves the item that holds the opener.
        function test_card_follows_its_opener_as_its_holder_moves() {
            const holder = createTemporaryObject(opener_component, host.contentItem, { width: 600, height: 400 })
            scene.opener = createTemporaryObject(opener_component, holder, { x: 40, y: 60, width: 120, height: 30 })
            const c = card(make())
            compare(c.x, 40)
            compare(c.y, 94)
            holder.x = 100
            holder.y = 20
            compare(c.x, 140)
            compare(c.y, 114)
        }

        function test_without_window_the_card_sits_at_10() {
            const p = createTemporaryObject(picker_component, scene, { window: null })
            compare(card(p).x, 10)
            compare(card(p).y, 10)
        }

        function test_rows_follow_the_language() {
            const p = make()
            const list = findChild(p, "options")
            const shown = () => [0, 1, 2].map(i => list.model.label(i))
            compare(list.count, 3)
            compare(shown(), ["自动（探测中…）", "上海", "新加坡"])
            host.write_for_test("english_ui", true)
            compare(shown(), ["Auto · checking…", "Shanghai", "Singapore"])
            compare(list.count, 3)
        }

        function test_marks_current_and_highlighted_rows() {
            host.write_for_test("service_node_index", 2)
            host.write_for_test("node_picker_highlight", 1)
            const list = findChild(make(), "options")
            compare(list.selected_index, 2)
            compare(list.current_index, 1)
        }

        function test_arrows_stop_at_the_ends() {
            make()
            keyClick(Qt.Key_Up)
            compare(host.service_page.node_picker_highlight, 0)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(host.service_page.node_picker_highlight, 2)
        }

        function test_return_chooses_the_highlighted_node() {
            make()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(host.chosen, [1])
            compare(host.service_page.service_node_index, 1)
            compare(host.service_page.region_picker_open, false)
            verify(window_keys.activeFocus)
        }

        function test_return_during_a_session_only_moves_the_focus() {
            host.write_for_test("session_active", true)
            make()
            keyClick(Qt.Key_Space)
            compare(host.chosen, [])
            compare(host.service_page.region_picker_open, true)
            verify(window_keys.activeFocus)
        }

        function test_escape_and_outside_press_dismiss() {
            make()
            keyClick(Qt.Key_Escape)
            compare(host.service_page.region_picker_open, false)
            verify(window_keys.activeFocus)
            host.write_for_test("region_picker_open", true)
            make()
            mouseClick(scene, 590, 390)
            compare(host.service_page.region_picker_open, false)
        }

        function test_pointer_choice() {
            const p = make()
            const c = card(p)
            // Third row of 40 px rows, inside the card's 6 px margin.
            mouseClick(c, 100, 6 + 2 * 40 + 20)
            compare(host.chosen, [2])
        }

        function test_other_keys_pass_on() {
            make()
            keyClick(Qt.Key_A)
            compare(host.service_page.region_picker_open, true)
            compare(host.service_page.node_picker_highlight, 0)
        }
    }
}
