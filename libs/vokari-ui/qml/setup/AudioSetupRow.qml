import QtQuick
import Vokari.Ui

// The 32 px selector line of the console's audio setup: a label, an optional " · detail" and a
// chevron; activating it asks the host to open its choice. Highlighted on hover and while its
// choice is open, greyed while disabled, ringed while it has keyboard focus (Tab only).
Item {
    id: root

    property string label: ""
    property string detail: ""
    property bool expanded: false
    property bool focus_request: false
    // A label too long for the line goes on in a second line within the row's height, rather
    // than being cut (a half-width row whose choice is a phrase, like a voice's name).
    property bool wrap_label: false
    readonly property bool focused: keys.activeFocus
    readonly property real natural_width: label_measure.implicitWidth + detail_measure.implicitWidth + 40
    readonly property real label_width: detail === "" ? width - 40 : Math.min(width - 40, label_measure.implicitWidth)

    signal clicked()
    signal geometry_changed(real x, real y, real width, real height)

    // Run by the host right after creating the row: reports the rectangle now and on every move.
    function start_up() {
        placement.item = root
    }
    function activate() {
        if (enabled)
            clicked()
    }

    height: 32
    implicitHeight: 32
    onFocus_requestChanged: {
        held_focus_request = focus_request && !enabled
        if (focus_request && enabled)
            keys.forceActiveFocus(Qt.OtherFocusReason)
    }
    // A choice can disable the row for a moment (a check it starts holds the start back), taking
    // the focus it was just handed or is about to be: it comes back with the row unless another
    // control has taken it meanwhile.
    property bool held_focus_request: false
    onEnabledChanged: {
        if (!enabled || !held_focus_request)
            return
        held_focus_request = false
        const elsewhere = Window.activeFocusItem
        if (focus_request && (!elsewhere || !elsewhere.activeFocusOnTab))
            keys.forceActiveFocus(Qt.OtherFocusReason)
    }

    Accessible.role: Accessible.Button
    Accessible.name: label + (detail !== "" ? " · " + detail : "")
    Accessible.onPressAction: activate()

    // The line's box is its 32 px row, without the focus ring.
    ItemPlace {
        id: placement
        onRect_changed: {
            if (placement.item)
                root.geometry_changed(placement.rect.x, placement.rect.y, placement.rect.width, 32)
        }
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 8
        color: root.expanded || pointer.containsMouse ? (Theme.hover_overlay) : "transparent"
    }

    Rectangle {
        objectName: "focus_ring"
        x: -3
        y: -3
        width: root.width + 6
        height: 38
        radius: 12
        color: "transparent"
        border.width: 3
        border.color: Theme.focus_ring
        // Keyboard focus only: focus handed back after a mouse choice shows no ring.
        visible: root.focused && FocusRings.keyboard
    }

    Text {
        id: label_text
        objectName: "label"
        x: 8
        width: root.label_width
        height: 32
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 14
        verticalAlignment: Text.AlignVCenter
        wrapMode: root.wrap_label ? Text.Wrap : Text.NoWrap
        maximumLineCount: root.wrap_label ? 2 : 1
        // Two lines share the 32 px: a line pitch of 15 keeps both inside the row.
        lineHeightMode: root.wrap_label ? Text.FixedHeight : Text.ProportionalHeight
        lineHeight: root.wrap_label ? 15 : 1
        elide: Text.ElideRight
        color: root.enabled ? (Theme.text) : (Theme.text_muted)
        Accessible.role: Accessible.StaticText
        Accessible.name: root.label
    }

    Text {
        id: detail_text
        objectName: "detail"
        x: 8 + root.label_width
        width: Math.max(0, root.width - root.label_width - 40)
        height: 32
        text: root.detail !== "" ? " · " + root.detail : ""
        textFormat: Text.PlainText
        font.pixelSize: 14
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: Theme.text_muted
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // One-line measures of the two texts at their natural widths.
    Text { id: label_measure; visible: false; text: root.label; font.pixelSize: 14; textFormat: Text.PlainText }
    Text { id: detail_measure; visible: false; text: root.detail !== "" ? " · " + root.detail : ""; font.pixelSize: 14; textFormat: Text.PlainText }

    VectorPath {
        objectName: "chevron"
        x: root.width - 26
        y: 7
        width: 18
        height: 18
        path: "M6 9 L12 15 L18 9"
        stroke_width: 1.7
        stroke_color: Theme.text_muted
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        enabled: root.enabled
        hoverEnabled: true
        onClicked: root.activate()
    }

    FullTextTip {
        full_text: root.label + (root.detail !== "" ? " · " + root.detail : "")
        hovered: pointer.containsMouse
        cut: label_text.truncated || detail_text.truncated
    }

    // Zero wide: a click activates the row without giving it the keyboard.
    Item {
        id: keys
        objectName: "keys"
        width: 0
        height: 32
        activeFocusOnTab: root.enabled
        enabled: root.enabled
        Keys.onPressed: (event) => Activation.handle(event, root.activate)
        onActiveFocusChanged: if (!activeFocus && !root.enabled && root.focus_request) root.held_focus_request = true
    }
}
