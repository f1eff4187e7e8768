import QtQuick
import Vokari.Ui

// One of the console's picker rows: the shared audio setup row, hosted by name, with its inputs
// bound and its signals passed on.
Item {
    id: root

    property var window
    property bool row_enabled: true
    property bool active: false
    property string label: ""
    property string detail: ""
    property bool focus_requested: false
    property real row_width: 0
    readonly property real preferred_width: row.item ? row.item.implicitWidth : 0
    readonly property Item row_item: row.item

    signal clicked()
    signal anchor_changed(var rect)

    function report_anchor() {
        if (row.item && row.item.report_anchor)
            row.item.report_anchor()
    }

    width: row_width
    height: 32

    Loader {
        id: row
        source: ConsoleLogic.component_url("AudioSetupRow", "ConsoleAudioSetupRowStandIn")
        onLoaded: {
            if ("window" in item)
                item.window = Qt.binding(() => root.window)
        }
    }
    Binding { target: row.item; when: row.item !== null; property: "enabled"; value: root.row_enabled }
    Binding { target: row.item; when: row.item !== null; property: "active"; value: root.active }
    Binding { target: row.item; when: row.item !== null; property: "label"; value: root.label }
    Binding { target: row.item; when: row.item !== null; property: "detail"; value: root.detail }
    Binding { target: row.item; when: row.item !== null; property: "focus_requested"; value: root.focus_requested }
    Binding { target: row.item; when: row.item !== null; property: "row_width"; value: root.row_width }
    Connections {
        target: row.item
        ignoreUnknownSignals: true
        function onClicked() { root.clicked() }
        function onAnchor_changed(rect) { root.anchor_changed(rect) }
    }
}
