import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The one push button. `kind` picks the look: "primary", "secondary", "danger", "dark", "link",
// "ghost" or "danger-ghost"; anything else looks like "ghost". Content is a centred label, an
// icon row (`icon`), a built-in drawing (`glyph` "sun" or "moon", `show_swap`), and optionally a
// down chevron. Activated by a click, Space, Return or the accessibility press action.
// Keyboard focus comes by Tab only (unless `focus_on_click`), so the focus ring marks keyboard
// focus. The defaults are the console's 13 px size; dialogs set font_size 14, icon_row_padding 16.
Item {
    id: root

    property string kind: "ghost"
    property string text: ""
    property string icon: ""
    // Read by assistive technology instead of `text` when not empty.
    property string accessible_label: ""
    property string glyph: ""
    property bool show_swap: false
    property bool show_chevron: false
    property real font_size: 13
    property int font_weight: 500
    // A screen with a typeface of its own names it here; empty keeps the application's.
    property string font_family: ""
    // Text.AlignLeft puts the plain label 10 px in from the left edge; so does `align_start`.
    property int label_alignment: Text.AlignHCenter
    property bool align_start: false
    // Side padding of the icon row while it has a caption (16 in the larger dialog buttons).
    property real icon_row_padding: 12
    // A click also gives the keyboard focus (and so the ring); settings-style buttons leave it off.
    property bool focus_on_click: false
    // Tab and Shift+Tab fire tab_pressed instead of moving the focus (for a dialog's own cycle).
    property bool intercept_tab: false
    // The floating pickers' ring: the full 3 px with no gap. Its colour stays the window's
    // ring colour, whose contrast against the card is at least 3:1 in either theme.
    property bool gapless_ring: false
    // The ring shows while the button holds the focus, even after pointer use: for the control a
    // dialog hands the keys to as it opens.
    property bool ring_while_focused: false

    signal clicked()
    signal tab_pressed(bool backward)

    readonly property bool focused: activeFocus
    readonly property bool has_focus: activeFocus
    readonly property int effective_alignment: align_start ? Text.AlignLeft : label_alignment
    readonly property bool hovered: hover.hovered
    readonly property bool pressed: pointer.pressed
    readonly property bool label_visible: !show_swap && glyph === "" && icon === ""

    readonly property color fill: {
        switch (kind) {
        case "primary":
            return pressed ? Theme.accent_pressed : hovered ? Theme.accent_hover : Theme.accent
        case "secondary":
            return hovered || pressed ? Theme.surface_alt : Theme.input_background
        case "danger":
            return hovered || pressed ? Theme.danger_hover : Theme.danger
        case "dark":
            return hovered || pressed ? Theme.text_secondary : Theme.text
        case "link":
            return hovered || pressed ? Theme.accent_tint : "transparent"
        default:
            return pressed ? Theme.pressed_overlay : hovered ? Theme.hover_overlay : "transparent"
        }
    }
    readonly property color content_color: {
        switch (kind) {
        case "primary":
            return Theme.on_accent
        case "danger":
        case "dark":
            return Theme.window_background
        case "link":
            return Theme.accent_text
        case "danger-ghost":
            return Theme.danger_text
        default:
            return Theme.text
        }
    }

    function activate() {
        if (enabled)
            clicked()
    }

    implicitWidth: height >= 36 ? 80 : 64
    implicitHeight: 30
    Layout.minimumWidth: implicitWidth
    Layout.fillWidth: true
    opacity: enabled ? 1 : 0.45
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: accessible_label !== "" ? accessible_label : text
    Accessible.focusable: true
    Accessible.onPressAction: activate()

    Keys.onPressed: (event) => {
        if (root.intercept_tab && (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)) {
            event.accepted = true
            root.tab_pressed(event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) !== 0)
            return
        }
        Activation.handle(event, root.activate)
    }

    BoxShadow {
        objectName: "shadow"
        anchors.fill: body
        anchors.margins: -extent
        color: root.kind === "primary" ? Theme.shadow : "transparent"
        radius: Theme.radius_small
        blur: 8
        offset_y: 2
    }

    Rectangle {
        id: body
        objectName: "body"
        anchors.fill: parent
        radius: 8
        color: root.fill
        border.width: root.kind === "secondary" ? 1 : 0
        border.color: Theme.border

        Rectangle {
            objectName: "focus_ring"
            x: -3
            y: -3
            width: parent.width + 6
            height: parent.height + 6
            radius: 12
            color: "transparent"
            border.width: 3
            border.color: Theme.focus_ring
            // Keyboard focus only: a button that keeps the focus while the pointer is used
            // elsewhere shows no ring until a key is pressed.
            visible: root.focused && (FocusRings.keyboard || root.ring_while_focused)

            // A 1 px gap between the ring and the body: on a filled button of the ring's own hue
            // (primary, danger) the ring read as the button grown by 3 px, not as focus.
            Rectangle {
                objectName: "ring_gap"
                visible: !root.gapless_ring
                x: 2
                y: 2
                width: parent.width - 4
                height: parent.height - 4
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: Theme.input_background
            }
        }

        Text {
            objectName: "label"
            visible: root.label_visible
            x: root.effective_alignment === Text.AlignLeft ? 10 : 0
            width: parent.width - x - (root.show_chevron ? 28 : 0)
            height: parent.height
            text: root.text
            textFormat: Text.PlainText
            font.pixelSize: root.font_size
            font.weight: root.font_weight
            font.family: root.font_family !== "" ? root.font_family : Application.font.family
            color: root.content_color
            horizontalAlignment: root.effective_alignment
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Loader {
            objectName: "icon_row"
            active: root.icon !== ""
            anchors.fill: parent
            sourceComponent: IconLabel {
                icon: root.icon
                text: root.text
                color: root.content_color
                side_padding: root.icon_row_padding
                font_size: root.font_size
            }
        }

        ChevronDownIcon {
            objectName: "chevron"
            visible: root.show_chevron
            x: parent.width - 23
            y: (parent.height - 6) / 2
        }

        VectorPath {
            objectName: "swap"
            visible: root.show_swap
            x: (parent.width - 16) / 2
            y: (parent.height - 16) / 2
            width: 16
            height: 16
            path: IconPaths.swap
            stroke_color: Theme.text
        }

        VectorPath {
            objectName: "glyph"
            visible: root.glyph === "sun" || root.glyph === "moon"
            x: (parent.width - 18) / 2
            y: (parent.height - 18) / 2
            width: 18
            height: 18
            path: root.glyph === "sun" ? IconPaths.sun : root.glyph === "moon" ? IconPaths.moon : ""
            stroke_color: Theme.text
        }

        MouseArea {
            id: pointer
            anchors.fill: parent
            enabled: root.enabled
            onPressed: if (root.focus_on_click) root.forceActiveFocus(Qt.MouseFocusReason)
            onClicked: root.activate()
        }
        // The hover comes from a handler: a mouse area covered by a modal dialog opened from its
        // own click kept reporting the pointer after the dialog closed, until the pointer passed
        // over it again.
        HoverHandler {
            id: hover
            objectName: "hover"
            enabled: root.enabled
        }
    }
}
