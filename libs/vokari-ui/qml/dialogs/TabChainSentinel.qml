import QtQuick

// A zero-size stop in a Tab chain that hands the focus on as soon as Tab or Shift+Tab reaches it:
// it joins two chains that Qt keeps apart (the window's and a popup's).
Item {
    id: sentinel

    property bool active: false

    // Tab or Shift+Tab has just given it the focus.
    signal reached()

    // Gives the focus to the next stop of its own chain, forwards or backwards.
    function step(forward) {
        const next = sentinel.nextItemInFocusChain(forward)
        if (next)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    width: 0
    height: 0
    activeFocusOnTab: active
    onActiveFocusChanged: if (activeFocus) sentinel.reached()
}
