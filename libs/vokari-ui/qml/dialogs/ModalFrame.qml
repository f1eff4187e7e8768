import QtQuick
import Vokari.Ui

// The frame every modal dialog of the window stands in: a scrim over the whole window that takes
// every press, wheel turn and hover meant for what lies beneath, and a key scope that keeps Tab
// inside the dialog. The host lists its focusable controls in `focus_chain` (Tab order) and names
// the one that takes the focus when the dialog opens; the dialog's own content is declared inside
// the frame and stands above the scrim. Escape and Control+Return stay the window's: its rules
// close the top-most dialog and keep the start shortcut off while one is open.
FocusScope {
    id: frame

    // The controls Tab and Shift+Tab cycle through, in order.
    property list<Item> focus_chain
    // Takes the keyboard focus when the frame is created; the first control of the chain if unset.
    property Item initial_focus: null
    // False for a dialog that opens with the keyboard on itself and no control focused: a stray
    // Return or Space then does nothing, and the first Tab reaches the first control.
    property bool opens_on_control: true
    // False for a host that draws its own backdrop.
    property bool scrim_shown: true
    // False for a dialog that must leave the keyboard where it is when it appears.
    property bool takes_focus: true
    // Drop-down lists open over the dialog. The toolkit's overlay gives a wheel turn to the first
    // modal popup it lists, so while one is up the dialog stops being modal and the list, modal
    // itself, holds the pointer.
    property int open_lists: 0

    // A press on the scrim beside the dialog; most dialogs leave it unanswered.
    signal backdrop_clicked()

    objectName: "modal_frame"
    anchors.fill: parent
    focus: true

    // Moves the keyboard focus `step` places along the chain, wrapping at either end.
    function cycle_focus(step) {
        const n = focus_chain.length
        if (n === 0)
            return
        let at = -1
        for (let i = 0; i < n; ++i) {
            if (focus_chain[i] && focus_chain[i].activeFocus)
                at = i
        }
        for (let tries = 0; tries < n; ++tries) {
            at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n
            const item = focus_chain[at]
            if (item && item.visible && item.enabled) {
                item.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    function take_focus() {
        const first = !opens_on_control ? null : initial_focus ? initial_focus : focus_chain.length > 0 ? focus_chain[0] : null
        if (first)
            first.forceActiveFocus(Qt.OtherFocusReason)
        else
            frame.forceActiveFocus(Qt.OtherFocusReason)
    }

    Component.onCompleted: if (takes_focus) take_focus()

    // Tab never leaves the dialog. A shortcut is matched before the focused control sees the key,
    // so the controls' own Tab chain, which would walk out into the window, never runs.
    // A frame with no chain leaves Tab to its content's own ring.
    Shortcut {
        context: Qt.WindowShortcut
        enabled: frame.activeFocus && frame.focus_chain.length > 0
        sequences: ["Tab"]
        onActivated: frame.cycle_focus(1)
    }
    // X11 reports Shift+Tab as both "Shift+Tab" and "Backtab", which match two sequences of this
    // one shortcut: the toolkit then calls the press ambiguous and sends no activation.
    Shortcut {
        objectName: "backward_tab_shortcut"
        context: Qt.WindowShortcut
        enabled: frame.activeFocus && frame.focus_chain.length > 0
        sequences: ["Backtab", "Shift+Tab", "Shift+Backtab"]
        onActivated: frame.cycle_focus(-1)
        onActivatedAmbiguously: frame.cycle_focus(-1)
    }

    Rectangle {
        objectName: "scrim"
        anchors.fill: parent
        visible: frame.scrim_shown
        color: Theme.scrim
    }

    // Takes presses, wheel turns and hover beside the card, so the window beneath stays untouched.
    MouseArea {
        objectName: "pointer_block"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        onWheel: (wheel) => wheel.accepted = true
        onClicked: frame.backdrop_clicked()
    }
}
