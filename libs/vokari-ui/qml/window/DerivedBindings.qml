import QtQuick
import Vokari.Ui

// The window's keyboard rules and the settings window's focus rule. The window makes one and hands
// itself over as `window`. (The derived values are computed in C++, see interface/derived.toml.)
QtObject {
    id: root

    required property MainWindowInterface window
    readonly property MainWindowInterface w: window

    readonly property WindowKeyRules keys: WindowKeyRules {
        window: root.window
    }

    // The Escape shortcut: whether it is enabled, and what it does when it fires.
    readonly property bool escape_enabled: keys.escape_enabled
    function run_escape() {
        keys.run_escape()
    }

    // Key presses of the window's key scopes ("main" sees them before the layers; "service",
    // "language", "device" and "list" are the pickers'). A key left unaccepted passes on.
    function handle_key(scope, event) {
        keys.handle_key(scope, event)
    }

    function find_item(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find_item(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // Gives the keyboard focus to the settings window's fixed element, its close button; sets
    // nothing else. Nothing happens while it is not shown.
    function refocus() {
        const layer = w ? find_item(w.contentItem, "layer_6") : null
        const settings = layer ? layer.item as SettingsWindow : null
        if (settings)
            settings.refocus()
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
