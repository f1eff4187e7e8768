import QtQuick
import Vokari.Ui

// One of the console's picker rows: the shared audio setup row, with its inputs bound and its
// signals passed on.
Item {
    id: root

    property var window
    property bool row_enabled: true
    property bool active: false
    property string label: ""
    property string detail: ""
    property bool focus_requested: false
    property real row_width: 0
    readonly property real preferred_width: !row.item ? 0
        : row.item.natural_width !== undefined ? row.item.natural_width : row.item.implicitWidth
    readonly property Item row_item: row.item

    signal clicked()
    signal anchor_changed(var rect)

    function report_anchor() {
        if (!row.item)
            return
        if (row.item.report_anchor)
            row.item.report_anchor()
        else if (row.item.start_up)
            row.item.start_up()
    }

    width: row_width
    height: 32

    Loader {
        id: row
        width: root.row_width
        height: root.height
        sourceComponent: AudioSetupRow {}
        onLoaded: {
            if ("window" in item)
                item.window = Qt.binding(() => root.window)
        }
    }
    Binding { target: row.item; when: row.item !== null; property: "enabled"; value: root.row_enabled }
    Binding { target: row.item; when: row.item !== null; property: "expanded"; value: root.active }
    Binding { target: row.item; when: row.item !== null; property: "label"; value: root.label }
    Binding { target: row.item; when: row.item !== null; property: "detail"; value: root.detail }
    Binding { target: row.item; when: row.item !== null; property: "focus_request"; value: root.focus_requested }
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
