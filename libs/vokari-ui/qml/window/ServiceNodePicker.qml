import QtQuick
import Vokari.Ui

// The popup in which a signed-in user picks the managed service's node: automatic, Shanghai or
// Singapore. It opens 4 px below the element that opened it (`opener`) and stays inside the window; it
// exists only while `region_picker_open` holds (the window creates and destroys it). Its popup
// stands above the workspace and below the tour's; its card takes the keyboard as it opens, its
// rows stand in the window's Tab chain, and the window's shortcuts keep acting.
ModalPopup {
    id: root
    // Named as the window names its layer.
    objectName: "RegionPicker"

    // The hosting main window; every binding falls back to a harmless value without it.
    required property MainWindowInterface window

    readonly property real card_width: 250
    readonly property real card_height: 132
    // The row that opened it, handed in with the opening; null opens it at the window's corner.
    property Item opener: null
    // Each move of the row or of an item holding it changes this place, and the row's box is
    // then mapped into the picker again.
    readonly property ItemPlace opener_place: ItemPlace { item: root.opener }
    readonly property rect anchor_rect: {
        void opener_place.rect
        return opener ? opener.mapToItem(root, 0, 0, opener.width, opener.height) : Qt.rect(0, 0, 0, 0)
    }
    readonly property LabelListModel rows: window ? window.service_keys.node_rows : null

    stacking: 1
    scrim_shown: false
    holds_window_shortcuts: false
    joins_window_tab_chain: true
    // The keys go to the picker as soon as it shows.
    initial_focus: card

    function focus_window_keys() {
        if (window)
            window.navigation.focus_window_keys()
    }

    function choose(row) {
        if (window)
            window.service_keys.choose_service_node(row)
        focus_window_keys()
    }

    function dismiss() {
        if (window)
            window.service_keys.dismiss_node_picker()
        focus_window_keys()
    }

    // A press outside the card dismisses the picker.
    MouseArea {
        objectName: "dismiss_area"
        anchors.fill: parent
        onPressed: root.dismiss()
    }

    // The nodes' measured round trips, beside the card so the card's rows keep their place: below
    // it, or above it where the window's bottom edge leaves no room.
    Item {
        objectName: "latency_line"
        readonly property real below: card.y + card.height + 4
        x: card.x
        y: below + height + 10 <= (root.window ? root.window.height : 0) ? below : card.y - height - 4
        width: root.card_width
        height: 24

        BoxShadow {
            anchors.fill: latency_body
            anchors.margins: -extent
            color: Theme.shadow
            radius: Theme.radius_small
            blur: 24
            offset_y: 8
        }
        Rectangle {
            id: latency_body
            anchors.fill: parent
            radius: Theme.radius_small
            color: Theme.input_background
            border.width: 1
            border.color: Theme.border

            Text {
                objectName: "latency_text"
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                text: root.window ? root.window.service_page.node_latency_text : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.text_muted
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Item {
        id: card
        objectName: "card"
        x: WindowLogic.node_picker_x(root.anchor_rect.x, root.window ? root.window.width : 0)
        y: WindowLogic.node_picker_y(root.anchor_rect, root.window ? root.window.height : 0)
        width: root.card_width
        height: root.card_height
        focus: true

        Keys.onPressed: (event) => {
            if (!root.window)
                return
            if (event.key === Qt.Key_Escape) {
                root.dismiss()
            } else if (event.key === Qt.Key_Down) {
                root.window.service_keys.step_node_highlight(true)
            } else if (event.key === Qt.Key_Up) {
                root.window.service_keys.step_node_highlight(false)
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                root.choose(root.window.service_page.node_picker_highlight)
            } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                root.tab_from_element(event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier))
            } else {
                return
            }
            event.accepted = true
        }

        // Clicks on the card itself stay in the card.
        MouseArea {
            anchors.fill: parent
        }

        BoxShadow {
            objectName: "shadow"
            anchors.fill: body
            anchors.margins: -extent
            color: Theme.shadow
            radius: Theme.radius_medium
            blur: 24
            offset_y: 8
        }

        Rectangle {
            id: body
            objectName: "body"
            anchors.fill: parent
            radius: Theme.radius_medium
            color: Theme.input_background
            border.width: 1
            border.color: Theme.border

            OptionListView {
                objectName: "options"
                anchors.fill: parent
                anchors.margins: 6
                model: root.rows
                selected_index: root.window ? root.window.service_page.service_node_index : 0
                current_index: root.window ? root.window.service_page.node_picker_highlight : 0
                onRow_clicked: (index) => root.choose(index)
            }
        }
    }
}
