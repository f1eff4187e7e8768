import QtQuick
import QtTest
import Vokari.Ui

// A wheel notch moves a page one step, not the few pixels of the toolkit's flick, and stops at
// the page's ends.
Item {
    id: scene
    width: 300
    height: 200

    Flickable {
        id: view
        width: 300
        height: 200
        contentHeight: 500
        boundsBehavior: Flickable.StopAtBounds
        WheelStep {
            id: step
            view: view
            onStepped: scene.steps++
        }
        Rectangle { width: 300; height: 500; color: "#ECECEC" }
    }
    property int steps: 0

    TestCase {
        name: "WheelStep"
        when: windowShown

        function init() {
            view.contentY = 0
            scene.steps = 0
        }

        function test_notches_data() {
            return [
                { tag: "one notch down", from: 0, angle: -120, to: 48, steps: 1 },
                { tag: "three notches in one event", from: 0, angle: -360, to: 144, steps: 1 },
                { tag: "one notch up", from: 100, angle: 120, to: 52, steps: 1 },
                { tag: "up at the top stays", from: 0, angle: 120, to: 0, steps: 0 },
                { tag: "down near the bottom stops at it", from: 280, angle: -120, to: 300, steps: 1 },
                { tag: "down at the bottom stays", from: 300, angle: -120, to: 300, steps: 0 },
            ]
        }
        function test_notches(data) {
            view.contentY = data.from
            mouseWheel(view, 150, 100, 0, data.angle)
            compare(view.contentY, data.to)
            compare(scene.steps, data.steps)
        }
    }
}
