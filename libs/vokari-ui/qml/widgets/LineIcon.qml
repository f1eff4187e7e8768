import QtQuick
import Vokari.Ui

// One drawing of a named set, fitted into the box: the one whose name equals `icon` exactly,
// nothing for any other name. The stroke stays 1.7 px whatever the box.
VectorPath {
    id: root

    property string icon: ""
    property color color: Theme.text
    // name -> path data
    property var drawings: ({})
    // names drawn filled instead of stroked
    property var filled_names: []

    // Only the set's own names: inherited members such as "toString" are not strings.
    readonly property bool known: typeof drawings[icon] === "string"
    readonly property bool filled: known && filled_names.indexOf(icon) >= 0

    width: 18
    height: 18
    path: known ? drawings[icon] : ""
    stroke_color: filled ? "transparent" : color
    fill_color: filled ? color : "transparent"
}
