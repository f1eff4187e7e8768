import QtQml

// Keeps a copy of a layer's value in a property of a state object: at creation and on every
// change. A holder already gone gets nothing.
QtObject {
    property bool installed: false
    property QtObject holder: null
    property string target: ""
    property real value: 0

    function write() {
        // Through locals: the ahead-of-time compiled write through the properties got lost.
        const to = holder, name = target
        if (to && name.length > 0)
            to[name] = value
    }

    onValueChanged: if (installed) write()
    Component.onCompleted: {
        installed = true
        write()
    }
}
