import QtQuick
import QtTest
import Vokari.Ui

// The real window component and its small parts, as QML sees them.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        MainWindow {}
    }
    // An item that opens a picker, at a known place in the window.
    Component {
        id: opener_component
        Item {}
    }

    Component {
        id: chip_row
        Row {
            width: 300
            SwapChipPathItem {}
        }
    }

    TestCase {
        name: "MainWindow"
        when: windowShown

        function cleanup() {
            Theme.dark_mode = false
        }

        function layer_item(win, slot) {
            const scope = findChild(win.contentItem, "main_key_scope")
            for (let i = 0; i < scope.children.length; ++i) {
                if (scope.children[i].objectName === "layer_" + slot)
                    return scope.children[i].item
            }
            return undefined
        }

        function test_enums_name_the_coded_values() {
            compare(WindowEnums.SessionMode.Venue, 2)
            compare(WindowEnums.ServiceProvider.Qwen, 3)
            compare(WindowEnums.ServiceNode.Singapore, 2)
        }

        function test_layers_by_condition_data() {
            return [
                { tag: "settings", set: { settings_visible: true }, slot: 6, layer: "SettingsWindow" },
                { tag: "api key needs sign-in", set: { low_balance: true }, slot: 15, layer: "" },
                { tag: "api key", set: { low_balance: true, signed_in: true }, slot: 15, layer: "ApiKeyDialog" },
                { tag: "postpaid needs the flag", set: { postpaid_voice_confirm_visible: true }, slot: 11, layer: "" },
                { tag: "cable install", set: { cable_installing: true }, slot: 18, layer: "CableInstallOverlay" },
                { tag: "meeting example off Windows", set: { meeting_app_example_open: true }, slot: 16, layer: "" },
                { tag: "meeting example", set: { meeting_app_example_open: true, windows_platform: true }, slot: 16,
                  layer: "MeetingAppSetupExample" },
                { tag: "meeting example not in venue", set: { meeting_app_example_open: true, windows_platform: true,
                  session_mode: 2 }, slot: 16, layer: "" },
                { tag: "update", set: { update_available: true }, slot: 24, layer: "ClientUpdateDialog" },
                { tag: "stopped", set: { session_stopped_visible: true }, slot: 21, layer: "TranslationStoppedDialog" },
                { tag: "landing for a start", set: { sign_in_dialog_open: true }, slot: 22, layer: "LandingScreen" },
            ]
        }

        function test_layers_by_condition(data) {
            const win = createTemporaryObject(window_component, scene)
            verify(win)
            for (const key in data.set)
                win.write_for_test(key, data.set[key])
            const item = layer_item(win, data.slot)
            if (data.layer === "")
                verify(!item, "layer " + data.slot + " is hidden")
            else
                compare(item.objectName, data.layer)
        }

        // Above the workspace every layer is a popup in the window's overlay, which
        // draws above every item: each stacks by its slot, so the drawing order stays the layers'.
        function test_upper_layers_are_popups_stacked_by_slot_data() {
            return [
                // Only the settings window and the dialogs hold the window's shortcuts; the delete
                // question leaves them to the window.
                { slot: 1, set: { region_picker_open: true }, modal: false },
                { slot: 2, set: { signed_in: true, setup_tips_open: true }, modal: false },
                { slot: 3, set: { service_picker_open: true }, modal: false },
                { slot: 4, set: { language_picker_open: true }, modal: false },
                { slot: 5, set: { ear_monitor_panel_open: true }, modal: false },
                { slot: 6, set: { settings_visible: true } },
                { slot: 7, set: { signed_in: true, first_run_wizard_open: true }, modal: false },
                { slot: 8, set: { device_picker_open: true, device_picker_has_role: true }, modal: false },
                { slot: 9, set: { device_picker_open: true }, modal: false },
                { slot: 10, set: { list_overlay_open: true }, modal: false },
                { slot: 11, set: { qwen_voice_pages_enabled: true, postpaid_voice_confirm_visible: true } },
                { slot: 12, set: { voice_library_open: true } },
                { slot: 13, set: { reference_reading_active: true } },
                { slot: 14, set: { voice_training_open: true } },
                { slot: 15, set: { signed_in: true, low_balance: true } },
                { slot: 16, set: { windows_platform: true, meeting_app_example_open: true } },
                { slot: 17, set: { driver_install_dialog_open: true } },
                { slot: 18, set: { cable_installing: true } },
                { slot: 19, set: { delete_record_dialog_open: true }, modal: false },
                { slot: 20, set: { toast_text: "已复制" }, popup: "toast_popup" },
                { slot: 21, set: { session_stopped_visible: true } },
                { slot: 22, set: { sign_in_dialog_open: true } },
                { slot: 23, set: { windows_platform: true, hifi_guide_open: true } },
                { slot: 24, set: { update_available: true } },
            ].map(row => Object.assign(row, { tag: "layer " + row.slot }))
        }
        function test_upper_layers_are_popups_stacked_by_slot(data) {
            const win = createTemporaryObject(window_component, scene)
            for (const key in data.set)
                win.write_for_test(key, data.set[key])
            tryVerify(() => layer_item(win, data.slot))
            const item = layer_item(win, data.slot)
            const popup = data.popup ? findChild(item, data.popup) : item.dialog_popup
            verify(popup, "layer " + data.slot + " stands in a popup")
            compare(popup.z, data.slot)
            compare(popup.modal, data.modal ?? !data.popup)
        }

        // The region picker's card takes the keyboard as it opens, with the window's Tab chain
        // around it as before it stood in a popup: Tab goes on to the workspace's first control,
        // Shift+Tab into the card's rows; Control+Return still acts.
        function test_region_picker_keys() {
            const win = createTemporaryObject(window_component, scene, { width: 1280, height: 880 })
            win.write_for_test("startup_state_loaded", true)
            win.write_for_test("signed_in", true)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
            const open = () => {
                // Handed over as the workspace's route row hands itself over.
                layer_item(win, 0).node_picker_opening(createTemporaryObject(opener_component, win.contentItem, { x: 500, y: 46, width: 80, height: 30 }))
                win.write_for_test("region_picker_open", true)
                tryVerify(() => win.activeFocusItem && win.activeFocusItem.objectName === "card")
            }
            open()
            keyClick(Qt.Key_Tab)
            // The sidebar's first mode entry.
            compare(win.activeFocusItem.objectName, "mode_meeting")
            verify(win.service_page.region_picker_open)
            win.write_for_test("region_picker_open", false)
            open()
            keyClick(Qt.Key_Tab, Qt.ShiftModifier)
            const row = win.activeFocusItem
            verify(String(row).startsWith("OptionRow"), String(row))
            compare(row.label, layer_item(win, 1).rows.label(2))
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(win.session.session_error_text, "请检查音频设备")
        }

        function test_setter_from_qml_ends_a_start_binding() {
            const win = createTemporaryObject(window_component, scene)
            win.write_for_test("windows_platform", true)
            compare(win.shell.ui_font_family, "Segoe UI")
            win.write_for_test("ui_font_family", "Noto Sans")
            win.write_for_test("windows_platform", false)
            compare(win.shell.ui_font_family, "Noto Sans")
        }

        function test_swap_chip_path_item() {
            const row = createTemporaryObject(chip_row, scene)
            const cell = row.children[0]
            compare(cell.width, 14)
            compare(cell.height, 36)
            const chevron = findChild(cell, "chevron")
            compare(chevron.y, 11)
            compare(chevron.width, 14)
            compare(chevron.height, 14)
            compare(chevron.stroke_color, Qt.rgba(107 / 255, 107 / 255, 107 / 255, 1))
            Theme.dark_mode = true
            compare(chevron.stroke_color, Qt.rgba(161 / 255, 161 / 255, 161 / 255, 1))
        }
    }
}
