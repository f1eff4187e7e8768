pragma ComponentBehavior: Bound
import QtQuick

// A zero-width focus holder of the settings window's Tab trap: pointers never reach it. An anchor
// is no Tab stop, so Qt would hand its Tab to the window's first item; it moves along the chain
// itself instead.
Item {
    id: root

    function step(forward) {
        const next = nextItemInFocusChain(forward)
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
    }

    x: 0
    y: 0
    width: 0
    activeFocusOnTab: false

    Keys.onTabPressed: root.step(true)
    Keys.onBacktabPressed: root.step(false)
}
