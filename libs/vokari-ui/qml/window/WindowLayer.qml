import QtQuick

// One conditional layer of the main window: its component exists exactly while `active` holds,
// created synchronously (so the frame after the change already has it) and fresh each time.
Loader {
    property int slot: -1

    objectName: "layer_" + slot
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    asynchronous: false

    // A layer that goes away while it holds the keyboard focus hands it back to the scope it
    // stands in, the window's own key scope.
    onItemChanged: {
        if (!item && activeFocus)
            focus = false
    }
}
