import QtQuick
import Vokari.Ui

// The additional outputs of the venue, one card each, and the button that adds one. The limit of
// outputs is the venue controller's: the button always asks.
Item {
    id: root
    objectName: "MultiOutputRoutingList"

    property var panel: null

    readonly property int row_count: panel && panel.rows ? panel.rows.length : 0

    implicitHeight: 120 * row_count + 36

    Repeater {
        model: root.panel ? root.panel.rows : []
        delegate: OutputRouteRow {
            required property var modelData
            required property int index
            panel: root.panel
            row: modelData
            row_index: index
            y: 120 * index
            width: root.width
        }
    }
    Button {
        objectName: "add_output_button"
        y: 120 * root.row_count
        width: Math.max(root.width, 80)
        height: 36
        // Bordered: a borderless full-width label reads as plain text, not as something to press.
        kind: "secondary"
        font_size: 14
        enabled: root.panel ? !root.panel.locked : false
        text: UiText.pick("添加语言与扬声器", "Add language and speaker")
        onClicked: if (root.panel) root.panel.add_output()
    }
}
