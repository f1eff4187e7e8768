import QtQuick
import Vokari.Ui

// One bar of a demo speaker's level meter: its share of the base height moves with the demo's
// step while its side speaks and sinks to 0.3 while the other side does.
Item {
    id: bar

    required property int index
    property real base_height: 0
    property bool speaking: false
    property int level_phase: 0
    property real row_width: 0
    // The demo's level clock (DemoConversation): one tick each move step of every bar.
    property int level_tick: 0
    // A target changed: the clock must tick until the bar is there.
    signal move_started()

    readonly property real level: {
        if (!speaking)
            return 0.3
        if (Math.abs(level_phase) < 1e-6)
            return 1.0
        let r = (3 * level_phase + 7 * index) % 11
        if (r < 0)
            r += 11
        return 0.35 + r * 0.0625
    }
    readonly property real target_height: base_height * level
    readonly property real target_opacity: speaking ? 1.0 : 0.35

    // A change moves over 280 ms with an ease-out (cubic-bezier(0, 0, 0.58, 1)), shown at three
    // ticks of the clock rather than at every frame: the software renderer then draws four frames
    // a demo step instead of twenty, and a 3 px bar's short move reads the same.
    readonly property int move_duration: 280
    readonly property int move_steps: 3
    readonly property var move_curve: [0, 0, 0.58, 1]
    property real from_height: 0
    property real from_opacity: 1
    property int move_start: 0

    // The curve's progress at a share of the move's time.
    function eased(t) {
        const c = move_curve
        const at = (s, a, b) => 3 * (1 - s) * (1 - s) * s * a + 3 * (1 - s) * s * s * b + s * s * s
        let lo = 0, hi = 1
        for (let i = 0; i < 30; ++i) {
            const mid = (lo + hi) / 2
            if (at(mid, c[0], c[2]) < t)
                lo = mid
            else
                hi = mid
        }
        return at((lo + hi) / 2, c[1], c[3])
    }
    function begin_move() {
        from_height = height
        from_opacity = opacity
        move_start = level_tick
        move_started()
    }
    function show_move() {
        const share = Math.min(1, (level_tick - move_start) / move_steps)
        if (share >= 1) {
            height = target_height
            opacity = target_opacity
            return
        }
        const p = eased(share)
        height = from_height + (target_height - from_height) * p
        opacity = from_opacity + (target_opacity - from_opacity) * p
    }

    onTarget_heightChanged: begin_move()
    onTarget_opacityChanged: begin_move()
    onLevel_tickChanged: show_move()
    Component.onCompleted: {
        height = target_height
        opacity = target_opacity
        move_start = level_tick - move_steps
    }

    x: (row_width - 80) / 2 + 7 * index
    // Centred on the row's middle line (the row is 48 high).
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    width: 3

    Rectangle {
        anchors.fill: parent
        radius: 2
        color: Theme.accent
    }
}
