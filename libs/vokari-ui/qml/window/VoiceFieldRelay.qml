import QtQuick

// The settings page's voice field the voice list last opened from, handed from the settings
// window to the window's voice list.
QtObject {
    property Item field: null
}
