import QtQuick
import Vokari.Ui

// The console's picker row until the shared audio setup row exists: the same inputs and signals.
// A label, an optional detail after " · ", a click that opens a picker, and its window rectangle.
Rectangle {
    id: root

    property bool expanded: false
    property string label: ""
    property string detail: ""
    property bool focus_request: false
    readonly property real row_width: width
    readonly property bool shows_detail: detail.length > 1
    readonly property point window_position: mapToItem(null, 0, 0)

    signal clicked()
    signal anchor_changed(var rect)

    implicitWidth: label_text.implicitWidth + (shows_detail ? detail_text.implicitWidth : 0) + 40
    height: 32
    radius: 8
    color: expanded || pointer.containsMouse && enabled ? (Theme.dark_mode ? "#0DECECEC" : "#0D111111") : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: shows_detail ? label + " · " + detail : label
    Accessible.onPressAction: if (enabled) clicked()

    function report_anchor() {
        const p = mapToItem(null, 0, 0)
        anchor_changed({ height: 32, width: row_width, x: p.x, y: p.y })
    }
    Component.onCompleted: report_anchor()
    onWindow_positionChanged: report_anchor()
    onRow_widthChanged: report_anchor()
    onFocus_requestChanged: if (focus_request && enabled) keys.forceActiveFocus(Qt.OtherFocusReason)

    Row {
        x: 8
        height: 32
        Text {
            id: label_text
            height: 32
            width: Math.min(implicitWidth, Math.max(0, root.width - 40))
            text: root.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 14
            verticalAlignment: Text.AlignVCenter
            color: root.enabled ? (Theme.dark_mode ? "#ECECEC" : "#111111") : (Theme.dark_mode ? "#A1A1A1" : "#6B6B6B")
            Accessible.ignored: true
        }
        Text {
            id: detail_text
            visible: root.shows_detail
            height: 32
            text: " · " + root.detail
            textFormat: Text.PlainText
            font.pixelSize: 14
            verticalAlignment: Text.AlignVCenter
            color: Theme.dark_mode ? "#A1A1A1" : "#6B6B6B"
            Accessible.ignored: true
        }
    }

    ChevronDownIcon {
        x: root.width - 22
        y: 13
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        onClicked: root.clicked()
    }
    Item {
        id: keys
        width: 0
        height: 32
        enabled: root.enabled
        activeFocusOnTab: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
                root.clicked()
            } else {
                event.accepted = false
            }
        }
    }
}
