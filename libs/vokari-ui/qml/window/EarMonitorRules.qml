import QtQml
import QtQuick

// The ear-monitor panel's change rules. The panel runs its placement update on placement_update()
// and hands report_anchor() to its placement callback; the rest are copies between its values.
QtObject {
    property bool installed: false
    property point anchor: Qt.point(0, 0)
    property point report_point: Qt.point(0, 0)
    property int watched_int: 0
    property real source_length: 0
    property real copied_length: 0
    property bool watched_flag: false
    property bool source_flag: false
    property bool copied_flag: false
    property real placement_length: 0

    signal placement_update()
    signal report_anchor(int kind, real x, real y)

    function report() {
        report_anchor(0, report_point.x + 18, report_point.y + 11)
    }

    onAnchorChanged: if (installed) placement_update()
    onWatched_intChanged: if (installed) copied_length = source_length
    onReport_pointChanged: if (installed) report()
    onWatched_flagChanged: if (installed) copied_flag = source_flag
    onPlacement_lengthChanged: if (installed) placement_update()
    // At creation the panel reports where it is anchored, then places itself.
    Component.onCompleted: {
        installed = true
        report()
        placement_update()
    }
}
