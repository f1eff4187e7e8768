import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// A modal dialog of the window shown as a popup in the window's overlay; the popup opens as the
// dialog is created. The dialog's content is declared inside and stands in a ModalFrame, which
// draws the scrim, takes the pointer beside the card and keeps Tab inside. The popup fills the
// window; `stacking` orders it among the other popups as the window's layers are ordered. The
// window's layer closes the popup when the dialog goes away (see WindowLayer) and takes the
// keyboard back. While a modal popup is up the window's own shortcuts stand aside, so a dialog
// that Escape closes says so in `closes_on_escape`; its shortcut acts whatever has the focus (a
// popup's close policy would act only on a key press that reaches the popup, and a page beneath
// may take the focus while it is open).
Item {
    id: host

    // The frame's Tab chain and the control that takes the focus first.
    property alias focus_chain: frame.focus_chain
    property alias initial_focus: frame.initial_focus
    property alias stacking: popup.z
    // Read by the layer that hosts the dialog.
    readonly property Toolkit.Popup dialog_popup: popup
    default property alias content: frame.data

    property bool closes_on_escape: false

    // Escape closed it; the owner clears its open state.
    signal dismissed()
    signal backdrop_clicked()
    // The popup is up and the frame has given the focus to its first control.
    signal opened()

    anchors.fill: parent

    Toolkit.Popup {
        id: popup
        objectName: "dialog_popup"
        // Placed over the host, which fills the window; drawn in the window's overlay all the same.
        parent: host
        x: 0
        y: 0
        width: host.width
        height: host.height
        padding: 0
        background: null
        modal: true
        // The frame draws the scrim itself, in the theme's colour.
        dim: false
        focus: true
        closePolicy: Toolkit.Popup.NoAutoClose
        visible: true
        ModalFrame {
            id: frame
            onBackdrop_clicked: host.backdrop_clicked()

            Shortcut {
                context: Qt.WindowShortcut
                enabled: host.closes_on_escape && popup.opened
                sequences: ["Escape"]
                onActivated: popup.close()
            }
        }
        onOpened: {
            frame.take_focus()
            host.opened()
        }
        onClosed: host.dismissed()
    }
}
