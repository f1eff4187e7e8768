import QtQuick
import Vokari.Ui

// What the wizard's blocks and footer buttons read of the wizard: its window, the width of a
// page block, the platform, the footer's labels with their measured widths, and the step moves.
// The wizard makes one and hands it to each of them.
QtObject {
    required property MainWindowInterface window
    property real block_width: 0
    property bool windows: false
    property bool on_linux: false
    property string back_label: ""
    property real back_label_width: 0
    property string later_label: ""
    property real later_label_width: 0

    // Back (−1) and Later (+1); the wizard moves the step.
    signal move_requested(int delta)
    function move_step(delta: int) {
        move_requested(delta)
    }
}
