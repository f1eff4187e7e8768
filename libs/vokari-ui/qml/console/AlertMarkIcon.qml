import QtQuick
import Vokari.Ui

// The not-ready mark of a setup-card row: an exclamation mark in a circle.
VectorPath {
    objectName: "alert_mark"
    width: 18
    height: 18
    view_size: Qt.size(24, 24)
    stroke_width: 1.7
    fill_color: "transparent"
    stroke_color: Theme.warning_text
    path: "M21 12 Q21 15.728 18.364 18.364 Q15.728 21 12 21 Q8.272 21 5.636 18.364 Q3 15.728 3 12 "
          + "Q3 8.272 5.636 5.636 Q8.272 3 12 3 Q15.728 3 18.364 5.636 Q21 8.272 21 12 "
          + "M12 8 L12 13 M12 16.5 L12 16.51"
    Accessible.ignored: true
}
