import QtQuick
import QtQuick.Controls.Basic as Toolkit
import Vokari.Ui

// The toolkit's drop-down in the window's theme, its list included.
Toolkit.ComboBox {
    id: control

    // Where its list stands among the window's popups, which are stacked by their layers: above
    // the layer that holds the drop-down.
    property real list_stacking: 0

    popup.z: list_stacking
    background: Rectangle {
        implicitWidth: 140
        implicitHeight: 34
        radius: 6
        color: Theme.input_background
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.accent : Theme.border
        opacity: control.enabled ? 1 : 0.6
    }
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
}
