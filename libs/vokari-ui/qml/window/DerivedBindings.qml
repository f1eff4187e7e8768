import QtQuick
import Vokari.Ui

// The window's derived values that the interface table cannot bind by itself and its keyboard
// rules. The window makes one and hands itself over as `window`. (The table binds every other
// derived value, see interface/derived.toml.)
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
        enabled: !!root.w && root.w.general.settings_visible
        function onList_overlay_tab_countChanged() {
            if (root.w && root.w.devices.list_overlay_tab_count > 0 && !root.w.general.tab_backward
                    && root.w.devices.list_overlay_kind === WindowEnums.InSettings)
                root.refocus()
        }
    }

    // The device picker's current row, by the list it shows, from its first opening on.
    readonly property Binding device_current_row: Binding {
        target: root.w ? root.w.devices : null
        when: !!root.w && root.w.devices.device_picker_has_role
        property: "device_picker_selected_row"
        value: !root.w ? 0 : WindowLogic.device_picker_selected_row(root.w.devices.device_picker_list, root.w.setup.hifi_cable_ready,
            root.w.devices.meeting_bus_selected, root.w.devices.speak_input_index, root.w.devices.voice_output_index,
            root.w.devices.listen_source_index, root.w.general.venue_speak_input_index, root.w.general.venue_voice_output_index)
    }

    // The voice picker's rows and current row: the venue's voices, else Doubao's or Qwen's.
    readonly property Binding voice_rows: Binding {
        target: root.w ? root.w.devices : null
        when: root.w !== undefined && root.w !== null
        property: "list_overlay_rows"
        value: !root.w ? [] : root.w.devices.list_overlay_kind === WindowEnums.VenueVoices ? root.w.general.venue_voice_options
            : root.w.general.voice_picker_doubao ? root.w.general.doubao_voice_options : root.w.general.qwen_voice_options
    }
    readonly property Binding voice_current_row: Binding {
        target: root.w ? root.w.devices : null
        when: root.w !== undefined && root.w !== null
        property: "list_overlay_selected"
        value: !root.w ? 0 : root.w.devices.list_overlay_kind === WindowEnums.VenueVoices ? root.w.general.venue_voice_index
            : root.w.general.voice_picker_doubao ? root.w.general.doubao_voice_index : root.w.general.qwen_voice_index
    }
}
