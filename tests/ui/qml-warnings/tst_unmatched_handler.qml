import QtQuick
import QtTest

// A Connections handler whose signal the target does not have: it never runs.
Item {
    id: scene
    Connections {
        target: scene
        function onNoSuchSignal() {}
    }
    TestCase {
        name: "UnmatchedHandler"
        function test_loads() { verify(true) }
    }
}
