import QtQuick
import Vokari.Ui

// One conditional layer of the main window: its component exists exactly while `active` holds,
// created synchronously (so the frame after the change already has it) and fresh each time.
Loader {
    id: layer

    property int slot: -1
    // The item shown last. A dialog that is a popup is drawn in the window's overlay, not in the
    // layer, so when the layer goes away its popup is closed here at once rather than being left
    // on screen until the item is deleted.
    property Item shown: null
    // For a dialog popup whose Escape follows the window's order: whether that order has
    // something to close, and the press to hand on.
    property bool window_escape_enabled: false
    signal window_escape()
    // A page read from its file only while it is shown (`page_shown` in place of `active`), made
    // with `page_properties`: the window's start then loads none of its types.
    property string page_file: ""
    property bool page_shown: false
    property var page_properties: ({})
    // Whether the page's file is set: a change of `page_shown` while the window is still being
    // made and its completion both ask, and the page is made once.
    property bool page_set: false

    function show_page() {
        if (layer.page_file === "" || layer.page_set === layer.page_shown)
            return
        layer.page_set = layer.page_shown
        if (layer.page_shown)
            layer.setSource(Qt.resolvedUrl(layer.page_file), layer.page_properties)
        else
            layer.source = ""
    }
    onPage_shownChanged: show_page()
    Component.onCompleted: show_page()

    objectName: "layer_" + slot
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    asynchronous: false

    // The highest other layer's dialog above `lowest_slot` that is up and takes the keyboard (a
    // modal one only, when `modal` is set), or null.
    function highest_dialog(lowest_slot, modal) {
        let best = null
        let best_slot = lowest_slot
        const layers = layer.parent ? layer.parent.children : []
        for (let i = 0; i < layers.length; ++i) {
            const other = layers[i] as WindowLayer
            const dialog = other && other !== layer ? other.item as ModalPopup : null
            if (dialog && dialog.takes_focus && (!modal || dialog.holds_window_shortcuts)
                    && dialog.dialog_popup.opened && other.slot > best_slot) {
                best = dialog
                best_slot = other.slot
            }
        }
        return best
    }
    // While a modal dialog of a higher layer is up, this layer's dialog is not modal: the
    // toolkit's overlay gives a wheel turn to the first modal popup it lists, which need not be
    // the top one, so the dialog on top would not scroll under the wheel.
    Binding {
        target: layer.item as ModalPopup
        property: "covered_by_layer"
        value: layer.highest_dialog(layer.slot, true) !== null
    }

    function dialog_left_open() {
        return highest_dialog(-1, false)
    }

    // A dialog that opens beneath one already up (the settings behind the key dialog that the
    // same click opened) leaves the keyboard to the one above. Its popup may open as it is
    // created, before the layer holds it, or later.
    function yield_keys_to_dialog_above() {
        const dialog = layer.item as ModalPopup
        if (!dialog || !dialog.takes_focus)
            return
        const above = layer.highest_dialog(layer.slot, false)
        if (above)
            above.take_focus()
    }

    // A layer that goes away while it holds the keyboard focus hands it back to the scope it
    // stands in, the window's own key scope. A dialog popup that closes with no other popup
    // taking the focus hands it to the dialog still up beneath it, else to that scope: the keys
    // must not land behind a modal dialog.
    onItemChanged: {
        const dialog = layer.shown as ModalPopup
        const popup = dialog ? dialog.dialog_popup : null
        layer.shown = layer.item
        if (popup) {
            popup.close()
            const focused = layer.Window.activeFocusItem
            if (!focused || focused === layer.Window.contentItem) {
                const beneath = layer.dialog_left_open()
                if (beneath) {
                    beneath.take_focus()
                } else {
                    layer.forceActiveFocus(Qt.OtherFocusReason)
                    layer.focus = false
                }
            }
        }
        if (!layer.item && layer.activeFocus)
            layer.focus = false
        layer.yield_keys_to_dialog_above()
    }

    Binding {
        target: layer.item as ModalPopup
        when: (layer.item as ModalPopup) !== null
        property: "window_escape_enabled"
        value: layer.window_escape_enabled
    }
    Connections {
        target: layer.item as ModalPopup
        function onWindow_escape() { layer.window_escape() }
        function onOpened() { layer.yield_keys_to_dialog_above() }
    }
}
