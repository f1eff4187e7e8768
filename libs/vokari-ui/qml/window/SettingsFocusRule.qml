import QtQuick
import Vokari.Ui

// The settings window's focus rule: its fixed element, the close button, takes the keyboard when
// asked and when a plain Tab leaves its voice picker. The window makes one and hands over itself as
// `window` and the settings window's layer as `settings_layer`.
QtObject {
    id: root

    required property MainWindowInterface window
    readonly property MainWindowInterface w: window
    // The layer that holds the settings window while it is shown.
    required property WindowLayer settings_layer

    // Gives the keyboard focus to the settings window's fixed element; sets nothing else.
    // Nothing happens while it is not shown.
    function refocus() {
        const settings = root.settings_layer ? root.settings_layer.item as ModalPopup : null
        if (settings && settings.fixed_control)
            settings.fixed_control.forceActiveFocus(Qt.OtherFocusReason)
    }

    // While the settings window is shown, a plain Tab out of its voice picker (opened from the
    // voice settings) moves the focus on to the settings window's fixed element.
    readonly property Connections settings_tab_rule: Connections {
        target: root.w ? root.w.devices : null
        enabled: !!root.w && root.w.settings.settings_visible
        function onList_overlay_tab_countChanged() {
            if (root.w && root.w.devices.list_overlay_tab_count > 0 && !root.w.devices.tab_backward
                    && root.w.devices.list_overlay_kind === WindowEnums.InSettings)
                root.refocus()
        }
    }
}
