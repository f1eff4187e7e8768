import QtQuick
import QtTest

// Two properties that each follow the other: the engine reports a binding loop.
Item {
    property real first: second + 1
    property real second: first + 1
    TestCase {
        name: "BindingLoop"
        function test_loads() { verify(true) }
    }
}
