import QtQuick
import Vokari.Ui

// The additional outputs of the venue, one card each, and the button that adds one. The limit of
// outputs is the venue controller's: the button always asks.
Item {
    id: root
    objectName: "MultiOutputRoutingList"

    property var panel: null

    // The outputs by their place: a card stays while its output does, and shows its new choices.
    readonly property VenueOutputModel outputs: panel && panel.window ? panel.window.venue_controller.venue_outputs : null
    readonly property int row_count: outputs ? outputs.count : 0
    // Set by the add button, pressed with the keys, until the new card arrives: the keyboard then
    // goes on to the new output's language, the first thing it asks for (its remove button would
    // undo the add). A click leaves the focus where it was, so no ring appears under the pointer.
    property int focus_after: -1

    implicitHeight: 120 * row_count + 36

    function focus_new_output() {
        if (focus_after < 0 || row_count <= focus_after)
            return
        const card = cards.itemAt(row_count - 1) as OutputRouteRow
        const selector = card ? card.language_selector : null
        focus_after = -1
        if (selector)
            selector.forceActiveFocus(Qt.TabFocusReason)
    }
    onRow_countChanged: {
        // Through a local: Qt 6.4's qmllint takes a direct Qt.callLater(...) for a property.
        const call_later = Qt.callLater
        call_later(focus_new_output)
    }

    Repeater {
        id: cards
        model: root.outputs
        delegate: OutputRouteRow {
            panel: root.panel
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
        onClicked: {
            if (!root.panel)
                return
            root.focus_after = FocusRings.keyboard ? root.row_count : -1
            root.panel.add_output()
        }
    }
}
