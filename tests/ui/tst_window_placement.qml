import QtQuick
import QtTest
import Vokari.Ui

// The place in the window that an overlay reads of the control it stands beside: empty without
// one, the control's rectangle (with a box height of its own where given), following the moves
// of the control's hosts, and empty again once the control is gone.
Item {
    id: scene
    width: 400
    height: 300

    Component { id: placement_component; WindowPlacement {} }
    Component {
        id: host_component
        Item {
            x: 30
            y: 40
            width: 200
            height: 100
            readonly property Item control: inner
            Item { id: inner; x: 5; y: 7; width: 60; height: 20 }
        }
    }

    TestCase {
        name: "WindowPlacement"
        when: windowShown

        function rect_of(r) { return [r.x, r.y, r.width, r.height] }

        function test_the_place_of_the_control_data() {
            return [
                { tag: "its own size", report_height: -1, place: [35, 47, 60, 20] },
                { tag: "a box height of its own", report_height: 42, place: [35, 47, 60, 42] },
            ]
        }
        function test_the_place_of_the_control(data) {
            const host = createTemporaryObject(host_component, scene)
            const placement = createTemporaryObject(placement_component, scene, { report_height: data.report_height })
            compare(rect_of(placement.place), [0, 0, 0, 0], "nothing to stand beside")
            placement.target = host.control
            compare(rect_of(placement.place), data.place)
            // A host's move reaches the place by the next frame.
            host.x = 130
            tryCompare(placement.place, "x", 135)
            compare(placement.place.y, 47)
            host.control.width = 80
            compare(placement.place.width, 80)
            host.destroy()
            tryVerify(() => placement.place.width === 0 && placement.place.x === 0)
        }

        function test_a_control_handed_in_at_creation() {
            const host = createTemporaryObject(host_component, scene)
            const placement = createTemporaryObject(placement_component, scene, { target: host.control })
            compare(rect_of(placement.place), [35, 47, 60, 20])
        }
    }
}
