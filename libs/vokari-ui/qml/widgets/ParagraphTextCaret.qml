import QtQuick
import Vokari.Ui

// The typing caret: shown for the first half of every wall-clock second and hidden for the
// second half, so every caret on screen blinks in step. It wakes only at the phase changes.
Rectangle {
    id: root

    property bool lit: true

    color: Theme.text_muted
    opacity: lit ? 1 : 0
    Accessible.ignored: true

    function sync() {
        const ms = Date.now() % 1000
        lit = ms < 500
        phase.interval = 500 - ms % 500
        phase.restart()
    }

    Timer {
        id: phase
        onTriggered: root.sync()
    }

    Component.onCompleted: sync()
}
