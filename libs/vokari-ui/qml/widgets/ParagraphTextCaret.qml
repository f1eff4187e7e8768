import QtQuick
import Vokari.Ui

// The typing caret: shown for the first half of every second and hidden for the second half, all
// carets in step, on the half-second beats that the session's window timers share (CaretBeat).
Rectangle {
    id: root

    readonly property bool lit: beat.lit

    color: Theme.text_muted
    opacity: lit ? 1 : 0
    Accessible.ignored: true

    CaretBeat {
        id: beat
    }
}
