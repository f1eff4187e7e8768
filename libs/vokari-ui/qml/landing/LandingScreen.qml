import QtQuick
import Vokari.Ui

// Stands between the user and the workspace while an account is needed: the full landing page for
// a signed-out user, or the sign-in panel over a scrim when a sign-in or a link is asked for. It
// keeps the pointer off the workspace and the keyboard focus inside itself. It stands in a popup
// of the window's overlay, below the Hi-Fi Cable guide's and the update dialog's; Escape there is
// the window's, whose order closes the stopped notice beneath first.
ModalPopup {
    id: screen
    objectName: "LandingScreen"

    required property MainWindowInterface window

    readonly property bool landing_required: window ? window.account.sign_in_required : false
    readonly property alias start_anchor: start_anchor
    readonly property alias end_anchor: end_anchor

    stacking: 22
    // The background below is the scrim, or the page's own colour.
    scrim_shown: false
    initial_focus: start_anchor
    // Opened under the Hi-Fi Cable guide, it leaves the keyboard to the guide.
    takes_focus: !(window && window.setup.hifi_guide_open)

    // Both faces of the display typeface, from the program's own resources.
    FontLoader { source: "qrc:/vokari/fonts/InterDisplay-Regular.otf" }
    FontLoader { source: "qrc:/vokari/fonts/InterDisplay-Medium.otf" }

    // The anchors take no Tab focus themselves, so they pass Tab on along the chain by hand.
    function tab_from(anchor, event) {
        const backward = event.key === Qt.Key_Backtab || (event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier))
        if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab) {
            event.accepted = false
            return
        }
        event.accepted = true
        const next = anchor.nextItemInFocusChain(!backward)
        if (next)
            next.forceActiveFocus(backward ? Qt.BacktabFocusReason : Qt.TabFocusReason)
    }

    // The control that last held the keyboard inside, for a Tab that no control takes.
    property Item last_control: null

    function holds(item) {
        for (let it = item; it; it = it.parent) {
            if (it === background)
                return true
        }
        return false
    }

    // A control disabled under the focus (the Google button once the service offers only SMS)
    // hands the focus to its scope, which takes no Tab: Tab goes on from that control, to the
    // next one that takes the keyboard, as if it had still held it.
    function tab_on_from_last_control(event) {
        const backward = event.key === Qt.Key_Backtab || (event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier))
        const from = last_control
        if ((event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab) || !from || !holds(from)) {
            event.accepted = false
            return
        }
        event.accepted = true
        const next = from.nextItemInFocusChain(!backward)
        if (next)
            next.forceActiveFocus(backward ? Qt.BacktabFocusReason : Qt.TabFocusReason)
    }

    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() {
            const item = screen.Window.activeFocusItem
            if (item && item.activeFocusOnTab && item.enabled && screen.holds(item))
                screen.last_control = item
        }
    }

    // A wrap goes straight on to the control beyond the anchor: resting on the anchor would be a
    // Tab stop that shows no focus. With no control there, the anchor holds the focus.
    function wrap_to(anchor, forward) {
        const next = anchor.nextItemInFocusChain(forward)
        const guard = next && (next.objectName === "leading_guard" || next.objectName === "trailing_guard")
        if (next && !guard)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        else
            anchor.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    Rectangle {
        id: background
        objectName: "landing_background"
        anchors.fill: parent
        Keys.onPressed: (event) => screen.tab_on_from_last_control(event)
        color: screen.landing_required ? (Theme.window_background)
                                       : (Theme.scrim)

        // Tab past either end lands on the control at the opposite end, so focus cycles inside.
        Item {
            objectName: "leading_guard"
            width: 0
            height: screen.height
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus) screen.wrap_to(end_anchor, false)
        }
        Item {
            id: start_anchor
            objectName: "start_anchor"
            width: 0
            height: screen.height
            Keys.onPressed: (event) => screen.tab_from(start_anchor, event)
        }
        // Takes every press, hover and wheel that no child takes: nothing beneath is usable.
        MouseArea {
            objectName: "landing_touch_area"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
        }
        Loader {
            objectName: "landing_page_slot"
            anchors.fill: parent
            active: screen.landing_required
            sourceComponent: LandingPage { window: screen.window }
        }
        Loader {
            objectName: "sign_in_panel_slot"
            // Unsized: the panel places itself in the window.
            active: !screen.landing_required
            sourceComponent: SignInPanel { window: screen.window }
        }
        Item {
            id: end_anchor
            objectName: "end_anchor"
            width: 0
            height: screen.height
            Keys.onPressed: (event) => screen.tab_from(end_anchor, event)
        }
        Item {
            objectName: "trailing_guard"
            width: 0
            height: screen.height
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus) screen.wrap_to(start_anchor, true)
        }
    }
}
