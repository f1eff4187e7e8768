import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// A dialog or overlay of the window shown as a popup in the window's overlay; the popup opens as
// the dialog is created. The dialog's content is declared inside and stands in a ModalFrame, which
// draws the scrim, takes the pointer beside the card and keeps Tab inside. The popup fills the
// window; `stacking` orders it among the other popups as the window's layers are ordered (the
// properties below let an overlay keep the pointer, the keyboard or the window's shortcuts and
// Tab chain where they were while it was an item). The
// window's layer closes the popup when the dialog goes away (see WindowLayer) and takes the
// keyboard back. While a modal popup is up the window's own shortcuts stand aside, so a dialog
// that Escape closes says so in `closes_on_escape`; its shortcut acts whatever has the focus (a
// popup's close policy would act only on a key press that reaches the popup, and a page beneath
// may take the focus while it is open). A dialog whose Escape follows the window's order instead
// (something beneath it may close first) hands the key on through `window_escape`.
Item {
    id: host

    // The frame's Tab chain and the control that takes the focus first.
    property alias focus_chain: frame.focus_chain
    property alias initial_focus: frame.initial_focus
    property alias opens_on_control: frame.opens_on_control
    property alias stacking: popup.z
    // Read by the layer that hosts the dialog.
    readonly property Toolkit.Popup dialog_popup: popup
    default property alias content: frame.data

    property bool closes_on_escape: false
    // While set (and the dialog does not close itself), Escape is the window's: `window_escape`.
    property bool window_escape_enabled: false
    // While set, something open inside the dialog (a page's drop-down) answers Escape itself and
    // the dialog's own Escape stands aside.
    property bool escape_held: false
    // False for a dialog that leaves the keyboard where it is when it appears.
    property bool takes_focus: true
    // False for an overlay that blocks only the pointer beneath and leaves the window's shortcuts
    // acting while it is up.
    property bool holds_window_shortcuts: true
    // True while a modal dialog of the window stands on top of this one. The toolkit's overlay
    // gives a wheel turn to the first modal popup it lists, which need not be the top one, so a
    // covered dialog stops being modal until it is the top one again (the one above holds the
    // pointer and the keyboard meanwhile).
    property bool covered: false
    // The same, set by the window's layers while a modal dialog of a higher layer is up (the
    // voice pages over the settings, for one).
    property bool covered_by_layer: false
    // False for a dialog that draws its own backdrop.
    property alias scrim_shown: frame.scrim_shown
    // False for a page that, given the keyboard back, holds it itself with no control focused,
    // so the next Tab starts again at its first control.
    property bool refocuses_last_control: true
    // True for an overlay whose controls stand in the window's Tab chain where its layer stands,
    // as they did while it was an item: Tab walks from the window's controls into its own and on
    // out again (a popup's content is a Tab chain of its own otherwise).
    property bool joins_window_tab_chain: false
    // False for an overlay that leaves the pointer to the window beside its own controls: its
    // popup then has no area of its own, and its content reaches out of it.
    property bool blocks_pointer: true
    // The control the window gives the keyboard back to when it asks, or none.
    property Item fixed_control: null

    // Escape closed it; the owner clears its open state.
    signal dismissed()
    signal backdrop_clicked()
    // The popup is up and the frame has given the focus to its first control.
    signal opened()
    // Escape was pressed while the window's order decides what it closes.
    signal window_escape()

    anchors.fill: parent

    // Tab and Shift+Tab from a content element that is no stop of the chain itself, as the
    // window's chain took them while the popup was an item: forwards past the popup, backwards
    // to its last control.
    function tab_from_element(forward) {
        if (forward)
            window_chain_entry.step(true)
        else
            last_in_popup.step(false)
    }

    // Moves the keyboard focus along `focus_chain` (1 forwards, -1 backwards), wrapping; from
    // outside the chain it lands on its first or last control.
    function cycle_focus(step) {
        frame.cycle_focus(step)
    }

    // The keyboard to the dialog again: the frame, a focus scope, gives it to the control that
    // had it last inside, or keeps it itself.
    function take_focus() {
        frame.forceActiveFocus(Qt.OtherFocusReason)
        if (host.refocuses_last_control)
            return
        // Each item let go hands the focus to its scope, up to the frame.
        let item = frame.Window.activeFocusItem
        while (item && item !== frame && frame.activeFocus) {
            item.focus = false
            const next = frame.Window.activeFocusItem
            if (next === item)
                break
            item = next
        }
    }

    // The popup's place in the window's Tab chain: Tab reaches the first entry and goes on to the
    // popup's first control, Shift+Tab reaches the second and goes on to its last control.
    TabChainSentinel {
        id: window_chain_start
        active: host.joins_window_tab_chain
        onReached: first_in_popup.step(true)
    }
    TabChainSentinel {
        id: window_chain_entry
        active: host.joins_window_tab_chain
        onReached: last_in_popup.step(false)
    }

    Toolkit.Popup {
        id: popup
        objectName: "dialog_popup"
        // Placed over the host, which fills the window; drawn in the window's overlay all the same.
        parent: host
        x: 0
        y: 0
        width: host.blocks_pointer ? host.width : 0
        height: host.blocks_pointer ? host.height : 0
        padding: 0
        background: null
        modal: host.holds_window_shortcuts && !host.covered && !host.covered_by_layer && frame.open_lists === 0
        // The frame draws the scrim itself, in the theme's colour.
        dim: false
        focus: host.takes_focus
        closePolicy: Toolkit.Popup.NoAutoClose
        visible: true
        // The ends of the popup's own Tab chain: past either, Tab goes on in the window's chain.
        TabChainSentinel {
            id: first_in_popup
            active: host.joins_window_tab_chain
            onReached: window_chain_start.step(false)
        }
        ModalFrame {
            id: frame
            takes_focus: host.takes_focus
            onBackdrop_clicked: host.backdrop_clicked()

            Shortcut {
                context: Qt.WindowShortcut
                enabled: popup.opened && (host.closes_on_escape || host.window_escape_enabled) && !host.escape_held
                sequences: ["Escape"]
                onActivated: {
                    if (host.closes_on_escape)
                        popup.close()
                    else
                        host.window_escape()
                }
            }
        }
        TabChainSentinel {
            id: last_in_popup
            active: host.joins_window_tab_chain
            onReached: window_chain_entry.step(true)
        }
        onOpened: {
            if (host.takes_focus)
                frame.take_focus()
            host.opened()
        }
        onClosed: host.dismissed()
    }
}
