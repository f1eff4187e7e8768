import QtQuick
import Vokari.Ui

// One of the console's picker rows: the shared audio setup row, with its inputs bound and its
// signals passed on.
Item {
    id: root

    property bool row_enabled: true
    property bool active: false
    property string label: ""
    property string detail: ""
    property bool focus_requested: false
    property bool wrap_label: false
    property real row_width: 0
    readonly property AudioSetupRow row_item: row.item as AudioSetupRow
    readonly property real preferred_width: row_item ? row_item.natural_width : 0

    signal clicked()
    signal anchor_changed(var rect)

    function report_anchor() {
        if (row_item)
            row_item.start_up()
    }

    width: row_width
    height: 32

    Loader {
        id: row
        width: root.row_width
        height: root.height
        sourceComponent: AudioSetupRow {}
        // The row reports where it lies from its creation on: the pickers open beside it.
        onLoaded: root.report_anchor()
    }
    Binding { target: row.item; when: row.item !== null; property: "enabled"; value: root.row_enabled }
    Binding { target: row.item; when: row.item !== null; property: "expanded"; value: root.active }
    Binding { target: row.item; when: row.item !== null; property: "label"; value: root.label }
    Binding { target: row.item; when: row.item !== null; property: "detail"; value: root.detail }
    Binding { target: row.item; when: row.item !== null; property: "focus_request"; value: root.focus_requested }
    Binding { target: row.item; when: row.item !== null; property: "wrap_label"; value: root.wrap_label }
    Connections {
        target: row.item
        ignoreUnknownSignals: true
        function onClicked() { root.clicked() }
        function onAnchor_changed(rect) { root.anchor_changed(rect) }
        function onGeometry_changed(x, y, width, height) {
            root.anchor_changed({ height: height, width: width, x: x, y: y })
        }
    }
}
