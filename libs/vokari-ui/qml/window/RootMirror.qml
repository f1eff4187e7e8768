import QtQml

// Keeps a copy of a layer's value in a property of the window: at creation and on every change.
// A window already gone gets nothing.
QtObject {
    property bool installed: false
    property var window: null
    property string target: ""
    property real value: 0

    function write() {
        // Through locals: the ahead-of-time compiled write through the properties got lost.
        const to = window, name = target
        if (to && name.length > 0)
            to[name] = value
    }

    onValueChanged: if (installed) write()
    Component.onCompleted: {
        installed = true
        write()
    }
}
