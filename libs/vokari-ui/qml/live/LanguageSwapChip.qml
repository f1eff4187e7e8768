import QtQuick
import Vokari.Ui

// The language pair of the header: the user's side, a swap button, the other party's side. In venue
// interpretation the venue's input and output languages.
Item {
    id: root
    objectName: "LanguageSwapChip"

    // The window whose languages the chip shows and whose controllers its sides and swap call.
    required property MainWindowInterface window
    // The pair, about to open the language picker under one of its chips: handed up to the window.
    signal language_picker_opening(Item opener)
    // Set by a header short of room: the two sides drop their captions.
    property bool compact: false

    readonly property bool venue: window !== null && window.session.session_mode === WindowEnums.Venue
    readonly property bool running: window !== null && window.session.session_busy
    readonly property bool swap_enabled: running ? false : !venue ? true : window.session.venue_swap_available
    readonly property bool swap_focused: swap_focus_scope.activeFocus
    readonly property string swap_label: UiText.pick("互换语言", "Swap languages")
    // The chips are as wide as copies that are enabled exactly while nothing runs.
    readonly property real self_chip_width: root.self_copy.preferred_width
    readonly property real other_chip_width: root.other_copy.preferred_width
    // The width with both captions, whichever way it is drawn: what the header weighs its room by.
    readonly property real full_width: root.self_full.preferred_width + 40 + root.other_full.preferred_width
    readonly property string self_caption: venue ? UiText.pick("输入", "Input") : UiText.pick("我说", "I speak")
    readonly property string other_caption: venue ? UiText.pick("输出", "Output") : UiText.pick("对方说", "They speak")
    readonly property string self_name: window ? window.history.source_language_label : ""
    readonly property string other_name: window ? window.history.target_language_label : ""
    // A side with no language yet keeps its caption, or its chip would show nothing.
    readonly property bool self_caption_shown: !compact || self_name === ""
    // What the other side's chip shows, which its measuring copies must measure too.
    readonly property string other_value: venue && other_name === "" ? UiText.pick("请选择目标语言", "Choose a target language") : other_name

    function swap_languages() {
        if (window)
            window.devices_controller.swap_languages()
    }

    width: self_chip_width + 2 + 36 + 2 + other_chip_width
    height: 36

    // The sides' chips: the language picker opens under the chip of its side, and a click on the
    // other chip re-targets it.
    readonly property Item source_chip: self_button
    readonly property Item target_chip: other_button

    function open_picker(side) {
        if (!window)
            return
        language_picker_opening(root)
        window.devices_controller.open_language_picker(side)
    }

    // The chips measured at their own widths, held outside the item tree: hidden copies in the
    // scene would be walked by the software renderer at every frame.
    readonly property SwapChipContent self_copy: SwapChipContent {
        label: root.self_caption
        value: root.self_name
        enabled_state: !root.running
        caption_shown: root.self_caption_shown
    }
    readonly property SwapChipContent other_copy: SwapChipContent {
        label: root.other_caption
        value: root.other_value
        enabled_state: !root.running
        caption_shown: !root.compact
    }
    readonly property SwapChipContent self_full: SwapChipContent {
        label: root.self_caption
        value: root.self_name
        enabled_state: !root.running
    }
    readonly property SwapChipContent other_full: SwapChipContent {
        label: root.other_caption
        value: root.other_value
        enabled_state: !root.running
    }

    SwapChipContent {
        id: self_button
        objectName: "self_language_button"
        x: 0
        width: root.self_chip_width
        label: root.self_caption
        value: root.self_name
        caption_shown: root.self_caption_shown
        enabled_state: !root.running && (!root.venue || root.window.session.venue_source_choosable)
        expanded: root.window !== null && root.window.devices.language_picker_open && !root.window.devices.language_picker_slot_mode
                  && root.window.devices.language_picker_side === WindowEnums.SourceSide
        onClicked: root.open_picker(WindowEnums.SourceSide)
    }
    Item {
        objectName: "swap_group"
        x: root.self_chip_width + 2
        width: 36
        height: 36
        opacity: root.swap_enabled ? 1 : 0.45

        Rectangle {
            id: swap_button
            objectName: "swap_button"
            width: 36
            height: 36
            radius: 8
            border.width: 0
            color: !root.swap_enabled ? "transparent"
                 : swap_touch.pressed ? (Theme.pressed_overlay)
                 : swap_touch.containsMouse ? (Theme.hover_overlay) : "transparent"
            Accessible.role: Accessible.Button
            Accessible.name: root.swap_label
            Accessible.onPressAction: if (root.swap_enabled) root.swap_languages()

            Rectangle {
                objectName: "swap_focus_ring"
                x: -3
                y: -3
                width: 42
                height: 42
                radius: 12
                color: "transparent"
                border.width: 3
                border.color: Theme.focus_ring
                visible: root.swap_focused && FocusRings.keyboard
            }
            VectorPath {
                objectName: "swap_icon"
                x: 10 + 0.85
                y: 10 + 0.85
                width: 16 - 1.7
                height: 16 - 1.7
                view_size: Qt.size(24, 24)
                stroke_width: 1.7
                stroke_color: Theme.text
                path: "M4 8 L19 8 M15 4 L19 8 L15 12 M20 16 L5 16 M9 12 L5 16 L9 20"
            }
            MouseArea {
                id: swap_touch
                anchors.fill: parent
                enabled: root.swap_enabled
                hoverEnabled: true
                onClicked: root.swap_languages()
            }
            Item {
                id: swap_focus_scope
                objectName: "swap_focus_scope"
                width: 0
                height: 36
                enabled: root.swap_enabled
                activeFocusOnTab: true
                Keys.onPressed: (event) => {
                    event.accepted = Activation.is_activation_key(event)
                    if (event.accepted && root.swap_enabled)
                        root.swap_languages()
                }
            }
        }
    }
    SwapChipContent {
        id: other_button
        objectName: "other_language_button"
        x: root.self_chip_width + 40
        width: root.other_chip_width
        label: root.other_caption
        caption_shown: !root.compact
        value: root.other_value
        enabled_state: !root.running
        expanded: root.window !== null && root.window.devices.language_picker_open && !root.window.devices.language_picker_slot_mode
                  && root.window.devices.language_picker_side === WindowEnums.TargetSide
        onClicked: root.open_picker(WindowEnums.TargetSide)
    }
}
