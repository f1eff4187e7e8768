import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// The toolkit's drop-down in the window's theme, its list included.
Toolkit.ComboBox {
    id: control

    // Where its list stands among the window's popups, which are stacked by their layers: above
    // the layer that holds the drop-down.
    property real list_stacking: 0

    // The shown value starts at the left edge whatever its direction, as the list's rows do.
    Binding {
        target: control.contentItem
        property: "horizontalAlignment"
        value: Qt.AlignLeft
    }

    // Counts the model's changes: the toolkit's textAt() reads the model afresh but is a call, so a
    // binding on it alone keeps a row's old text when the model changes that row in place.
    property int model_revision: 0
    Connections {
        target: control.model && typeof control.model === "object" && !Array.isArray(control.model) ? control.model : null
        ignoreUnknownSignals: true
        function onDataChanged() { control.model_revision += 1 }
        function onModelReset() { control.model_revision += 1 }
        function onRowsInserted() { control.model_revision += 1 }
        function onRowsRemoved() { control.model_revision += 1 }
        function onRowsMoved() { control.model_revision += 1 }
    }
    // A row's text as the model holds it now; bindings that show a row's text read it here.
    function shown_text(row) {
        return control.model_revision >= 0 ? control.textAt(row) : ""
    }

    readonly property string delegate_model_name: "delegateModel"
    // The list's view, made with the drop-down: an object of the deferred popup cannot carry an id.
    readonly property ListView list_view: ListView {
        objectName: "combo_list"
        clip: true
        implicitHeight: contentHeight
        // Read through a name held in a property: the toolkit does not expose the type of its
        // delegate model to the linter, which resolves a literal name as well.
        model: control[control.delegate_model_name]
        currentIndex: control.highlightedIndex
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        WheelStep { view: control.list_view }
        Toolkit.ScrollIndicator.vertical: Toolkit.ScrollIndicator { }
    }

    // The list opens beside its field: below it where it fits, else above it where there is more
    // room, scrolling within that room. The toolkit's own list stretches a long list over the whole
    // window from its top.
    popup: Toolkit.Popup {
        objectName: "combo_list_popup"

        // The field's top in the window, taken as the list opens.
        property real field_y: 0
        readonly property real window_height: control.Window.height
        readonly property real natural_height: Math.min(control.list_view.contentHeight + topPadding + bottomPadding, 420)
        readonly property real room_below: window_height - (field_y + control.height + 4) - 8
        readonly property real room_above: field_y - 4 - 8
        readonly property bool drops_below: natural_height <= room_below || room_below >= room_above

        z: control.list_stacking
        // Modal without a scrim: the window's wheel turns reach the list only while it is the one
        // modal popup; the dialog it opens over lets go meanwhile. A press beside it closes it.
        modal: true
        dim: false
        // The dialog frame the list opens over, while it is up.
        property var frame: null
        function release_frame() {
            if (frame)
                frame.open_lists -= 1
            frame = null
        }
        width: control.width
        height: Math.max(0, Math.min(natural_height, drops_below ? room_below : room_above))
        y: drops_below ? control.height + 4 : -height - 4
        padding: 1
        margins: 0
        onAboutToShow: {
            field_y = control.mapToItem(null, 0, 0).y
            release_frame()
            for (let item = control.parent; item; item = item.parent) {
                if (typeof item.open_lists === "number") {
                    frame = item
                    frame.open_lists += 1
                    break
                }
            }
        }
        onClosed: release_frame()
        Component.onDestruction: release_frame()

        contentItem: control.list_view
        background: Rectangle {
            color: Theme.input_background
            border.width: 1
            border.color: Theme.border
            radius: 4
        }
    }
    background: Rectangle {
        implicitWidth: 140
        implicitHeight: 34
        radius: 6
        color: Theme.input_background
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.accent : Theme.control_outline
        opacity: control.enabled ? 1 : 0.6
    }
    // A down chevron, as the window's other drop-downs have: the toolkit's own double arrow
    // reads as a spin box's up and down buttons.
    indicator: ChevronDownIcon {
        objectName: "combo_chevron"
        x: control.mirrored ? 12 : control.width - width - 12
        y: (control.height - height) / 2
        stroke_color: Theme.text_muted
        opacity: control.enabled ? 1 : 0.6
    }
    // The value stops 8 px before the chevron.
    leftPadding: mirrored ? 30 : padding
    rightPadding: mirrored ? padding : 30
    palette.button: Theme.input_background
    palette.buttonText: Theme.text
    palette.text: Theme.text
    palette.windowText: Theme.text
    palette.window: Theme.input_background
    palette.base: Theme.input_background
    palette.light: Theme.surface_alt
    palette.midlight: Theme.surface_alt
    palette.mid: Theme.border
    palette.dark: Theme.text_muted
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.on_accent

    // The list's rows keep the theme's text on every background: the toolkit's own row draws the
    // highlighted entry (the current one when the list opens) in the accent's text colour on the
    // light surface, where it can hardly be read.
    delegate: Toolkit.ItemDelegate {
        id: entry
        required property int index
        objectName: "combo_entry"
        width: ListView.view ? ListView.view.width : control.width
        text: control.shown_text(index)
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
        font.weight: control.currentIndex === index ? Font.DemiBold : Font.Normal
        contentItem: Text {
            objectName: "combo_entry_text"
            text: entry.text
            font: entry.font
            color: Theme.text
            elide: Text.ElideRight
            // Set, not left to the text's direction: a right-to-left name starts where the others do.
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
        }
        background: Rectangle {
            objectName: "combo_entry_background"
            color: entry.down ? Theme.border : entry.highlighted ? Theme.surface_alt : "transparent"
        }
        Accessible.name: text
    }
}
