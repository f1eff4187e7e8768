import QtQuick
import QtTest

// A binding that names nothing in scope.
Item {
    property int count: no_such_name
    TestCase {
        name: "UndefinedReference"
        function test_loads() { verify(true) }
    }
}
