import QtQuick
import QtTest

// A binding that reads a property of null.
Item {
    property var missing: null
    property int length: missing.length
    TestCase {
        name: "TypeError"
        function test_loads() { verify(true) }
    }
}
