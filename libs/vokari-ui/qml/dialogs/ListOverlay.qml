import QtQuick
import Vokari.Ui

// The voice drop-down: a floating list of voice names, either dropped from the control that
// opened it or centred in the window. It takes no keyboard focus (the window's keys move the
// highlight, which its list keeps in view); a click on a row reports it, a click anywhere else, or
// on the opener again, dismisses.
// Its popup stands above the device pickers' layers and below the dialogs'; it leaves the window's
// shortcuts acting, so Escape and Control+Return keep the window's rules while it is up.
ModalPopup {
    id: root
    objectName: "ListOverlay"

    // The names: the devices controller's voice rows.
    required property LabelListModel rows
    // The voice in use (shown selected) and the keyboard highlight.
    required property int current
    required property int highlight
    // Dropped at `anchor` (window coordinates of the opener) when true, else centred.
    required property bool anchored
    required property rect anchor

    signal chosen(int index)

    stacking: 10
    scrim_shown: false
    takes_focus: false
    holds_window_shortcuts: false

    // Dropped from an opener, the list keeps to the right of the opener's left edge, narrower where
    // the window ends (down to 240): shifted left it would lie over the opener's row and label.
    readonly property real room_right: width - 10 - Math.max(anchor.x, 10)
    readonly property real panel_width: !anchored ? Math.min(width - 40, 440)
                                                  : Math.min(width - 20, Math.max(anchor.width, Math.min(440, Math.max(240, room_right))))
    readonly property real panel_height: Math.min(height - 40, Math.min(40 * list.count + 14, 420))
    readonly property real below_y: anchor.y + anchor.height + 4
    readonly property real panel_x: !anchored ? (width - panel_width) / 2
                                              : Math.min(Math.max(anchor.x, 10), width - panel_width - 10)
    readonly property real panel_y: !anchored ? (height - panel_height) / 2
                                              : below_y + panel_height <= height - 10 ? below_y
                                                                                      : Math.max(anchor.y - panel_height - 4, 10)

    onBackdrop_clicked: root.dismissed()

    // Over the opener, so a second click on it closes the list instead of reopening it.
    MouseArea {
        objectName: "anchor_guard"
        visible: root.anchored
        x: root.anchor.x
        y: root.anchor.y
        width: root.anchor.width
        height: root.anchor.height
        onClicked: root.dismissed()
    }

    BoxShadow {
        objectName: "shadow"
        anchors.fill: panel
        anchors.margins: -extent
        color: Theme.shadow
        radius: Theme.radius_small
        blur: 8
        offset_y: 2
    }

    Rectangle {
        id: panel
        objectName: "panel"
        x: root.panel_x
        y: root.panel_y
        width: root.panel_width
        height: root.panel_height
        radius: 8
        color: Theme.input_background
        border.width: 1
        border.color: Theme.border

        // Presses on the panel's padding choose nothing and close nothing.
        MouseArea { anchors.fill: parent }

        OptionListView {
            id: list
            objectName: "list"
            x: 7
            y: 7
            width: Math.max(panel.width - 14, 50)
            height: Math.max(panel.height - 14, 50)
            model: root.rows
            selected_index: root.current
            current_index: root.highlight
            onRow_clicked: (index) => root.chosen(index)
        }
    }
}
