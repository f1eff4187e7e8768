import QtQuick
import Vokari.Ui

// The overlay with the ear-monitor card just above the ear-monitor button. A click outside the
// card closes it; the card's changes go to the window's callbacks. Its popup stands above the
// language picker's layer and below the settings'; the card takes the keyboard as it opens, its
// controls stand in the window's Tab chain, and the window's shortcuts keep acting.
ModalPopup {
    id: root

    required property MainWindowInterface window
    // The control bar's ear-monitor button it stands above, handed in by the window that shows it.
    property Item button: null

    // Each move of the button or of an item holding it changes its place, and its box is then
    // mapped into the panel again.
    readonly property rect anchor: {
        void button_place.rect
        return button ? button.mapToItem(root, 0, 0, button.width, button.height) : Qt.rect(0, 0, 0, 0)
    }
    readonly property real card_width: ConsoleLogic.ear_card_width(width)
    readonly property real card_height: monitor_card.implicitHeight
    readonly property real card_x: ConsoleLogic.ear_card_x(width, card_width, anchor.x, anchor.width)
    readonly property real card_y: ConsoleLogic.ear_card_y(anchor.y, card_height)

    // The last previewed volume not yet saved; saved when the panel goes, however it goes.
    property var unsaved: null

    stacking: 5
    scrim_shown: false
    holds_window_shortcuts: false
    joins_window_tab_chain: true

    function close() {
        save_unsaved()
        if (window)
            window.devices_controller.close_ear_monitor_panel()
    }
    function save_unsaved() {
        if (unsaved !== null && window) {
            const v = unsaved
            unsaved = null
            window.devices_controller.keep_monitor_volume(v)
        }
    }
    Component.onDestruction: save_unsaved()

    // The button's place, followed as the window and the control bar move it.
    ItemPlace {
        id: button_place
        item: root.button
    }
    Connections {
        target: root.window ? root.window.devices : null
        function onEar_monitor_panel_openChanged() {
            if (!root.window.devices.ear_monitor_panel_open)
                root.save_unsaved()
        }
    }

    MouseArea {
        objectName: "backdrop_touch"
        anchors.fill: parent
        onClicked: root.close()
    }

    MouseArea {
        objectName: "anchor_touch"
        x: root.anchor.x
        y: root.anchor.y
        width: root.anchor.width
        height: root.anchor.height
        onClicked: root.close()
    }

    BoxShadow {
        objectName: "card_shadow"
        x: root.card_x - extent
        y: root.card_y - extent
        width: root.card_width + 2 * extent
        height: root.card_height + 2 * extent
        radius: 12
        blur: 8
        offset_y: 2
        color: Theme.shadow
    }

    EarMonitorCard {
        id: monitor_card
        objectName: "monitor_card"
        x: root.card_x
        y: root.card_y
        width: root.card_width
        monitor_enabled: root.window ? root.window.devices.monitor_enabled : false
        monitor_volume: root.window ? root.window.devices.monitor_volume : 15
        monitor_error_text: root.window ? root.window.devices.monitor_error_text : ""
        voice_output_ready: root.window ? root.window.devices.voice_output_ready : false
        onMonitor_toggled: on => { if (root.window) root.window.devices_controller.switch_monitor(on) }
        onVolume_changed: v => {
            root.unsaved = v
            if (root.window)
                root.window.devices_controller.preview_monitor_volume(v)
        }
        onVolume_committed: v => {
            root.unsaved = null
            if (root.window)
                root.window.devices_controller.keep_monitor_volume(v)
        }
        onDragging_changed: d => { if (root.window) root.window.devices_controller.set_monitor_volume_dragging(d) }
        onClose_requested: root.close()
    }
}
