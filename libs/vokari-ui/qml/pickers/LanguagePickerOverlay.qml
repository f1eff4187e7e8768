import QtQuick
import Vokari.Ui

// The whole-window layer of the language picker: the panel (direction) or the slot list (route
// slot) above a transparent backdrop. A click outside them closes the picker, except a click on
// the chip that can re-target it: the header's language chips in direction mode, the slot chips
// in slot mode. Its popup stands above the service picker's layer and below the ear-monitor
// panel's; it takes no keyboard focus (the window's keys move the highlight) and leaves the
// window's shortcuts acting.
ModalPopup {
    id: root

    required property MainWindowInterface window
    readonly property MainWindowInterface w: window
    readonly property DevicesState devices: w ? w.devices : null
    readonly property bool slot_mode: w ? w.devices.language_picker_slot_mode : false

    stacking: 4
    scrim_shown: false
    takes_focus: false
    holds_window_shortcuts: false

    // The header's chips it opened from, handed in with the opening: the language pair (direction)
    // or the route's sides (slot).
    property Item opener: null
    readonly property LanguageSwapChip pair: opener as LanguageSwapChip
    readonly property LanguageSidesRow sides: opener as LanguageSidesRow

    // A route slot's chip, null while the header has none.
    function slot_chip_item(slot: int): Item {
        return sides ? sides.chip(slot) : null
    }
    // A chip's window rectangle in the overlay's coordinates.
    function in_overlay(chip: rect): rect {
        const p = backdrop.mapFromItem(null, chip.x, chip.y)
        return Qt.rect(p.x, p.y, chip.width, chip.height)
    }

    function dismiss(x, y) {
        if (!w)
            return
        if (!slot_mode && pair) {
            const sides = [[WindowEnums.SourceSide, pair.source_chip], [WindowEnums.TargetSide, pair.target_chip]]
            for (const [side, chip] of sides) {
                const at = backdrop.mapFromItem(chip, 0, 0)
                // The header's band is measured from the chip's own line: the pair may stand on
                // the header's second line in a narrow window.
                if (chip.width > 0 && PickerMath.on_header_chip(x, y - at.y + 8, at.x, chip.width)) {
                    w.devices_controller.open_language_picker(side)
                    return
                }
            }
        }
        w.devices_controller.close_language_picker()
    }

    // A choice made for one mode must not land in another's record: a change of mode under an
    // open picker closes it.
    Connections {
        target: root.w ? root.w.session : null
        function onSession_modeChanged() { root.w.devices_controller.close_language_picker() }
    }
    Connections {
        target: root.w ? root.w.devices : null
        function onSlot_languages_activeChanged() { root.w.devices_controller.close_language_picker() }
    }

    MouseArea {
        id: backdrop
        objectName: "backdrop"
        anchors.fill: parent
        onClicked: (mouse) => root.dismiss(mouse.x, mouse.y)
    }

    Repeater {
        // One over each of the four route slots' chips.
        model: root.slot_mode ? 4 : 0
        SlotChipHotspot {
            id: spot
            required property int index
            readonly property ItemPlace place: ItemPlace { item: root.slot_chip_item(spot.index) }
            chip: root.in_overlay(place.rect)
            window_width: root.Window.width
            value: index
            onChosen: (slot) => { if (root.w) root.w.devices_controller.open_language_picker_secondary(slot) }
        }
    }

    Loader {
        objectName: "slot_list_loader"
        active: root.slot_mode
        sourceComponent: SlotLanguageList {
            readonly property ItemPlace place: ItemPlace {
                item: root.slot_chip_item(root.devices ? root.devices.language_picker_slot : 0)
            }
            devices: root.devices
            rows: root.w ? root.w.devices_controller.slot_languages : null
            chip: root.in_overlay(place.rect)
            window_width: root.Window.width
            window_height: root.Window.height
            onChosen: (index) => { if (root.w) root.w.devices_controller.choose_language(index) }
        }
    }

    Loader {
        objectName: "panel_loader"
        active: !root.slot_mode
        sourceComponent: LanguagePickerPanel { window: root.w; pair: root.pair }
    }
}
