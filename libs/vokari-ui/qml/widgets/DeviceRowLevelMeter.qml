import QtQuick
import Vokari.Ui

// The input level meter at the right of an audio device row: 299 px left of the row's right
// edge (so it ends 16 px before the row's 260 px control) and centred in the row's band. The row
// creates it only while it shows a meter and feeds it its level.
Item {
    id: root

    property bool level_active: false
    property real level: 0
    property real row_width: 0
    // The height the row's content asks for; the row's band is max(p + 23, 38) + 24 high.
    property real content_preferred_height: 0

    x: row_width - 299
    y: Math.fround((Math.max(content_preferred_height + 23, 38) + 25 - 1 - 14) * 0.5)
    width: 23
    height: 14
    Accessible.ignored: true

    LevelMeter {
        objectName: "meter"
        active: root.level_active
        level: root.level
    }
}
