import QtQuick
import QtTest
import Vokari.Ui

// Every modal layer of the window probed with the keyboard: it opens holding the keys, Tab and
// Shift+Tab never leave it, Return, Space and Control+Return never reach the window behind it,
// and Escape does what the window's order gives it. The window behind is a live screen ready to
// start, with the keyboard on its own key scope, so a key that leaks starts a session or opens
// the settings.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        MainWindow {
            width: 1280
            height: 880
            // The window's first states, set through the tests' seam.
            Component.onCompleted: {
                write_for_test("startup_state_loaded", true)
                write_for_test("signed_in", true)
            }
        }
    }

    TestCase {
        name: "ModalKeyboard"
        when: windowShown

        property var win: null
        property int starts: 0
        property int stops: 0

        function init() {
            starts = 0
            stops = 0
            win = createTemporaryObject(window_component, scene)
            win.session_controller.start_requested.connect(() => starts++)
            win.session_controller.stop_requested.connect(() => stops++)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
            // The platform hands the window its focus a moment after it turns active.
            tryVerify(() => win.activeFocusItem !== null)
        }

        function inside(item, dialog) {
            const popup = dialog.dialog_popup
            for (let i = item; i; i = i.parent) {
                if (i === popup.contentItem)
                    return true
            }
            return false
        }
        function dialog(name) { return findChild(win.contentItem, name) }
        // What a key that leaked to the window behind would change, but for the dialog's own flag.
        function behind(own) {
            const state = {
                session_active: win.session.session_active, error: win.session.session_error_text,
                settings_visible: win.settings.settings_visible, low_balance: win.account.low_balance,
                sign_in: win.account.sign_in_dialog_open, service_picker: win.service_page.service_picker_open,
                language_picker: win.devices.language_picker_open, device_picker: win.devices.device_picker_open,
            }
            delete state[own]
            return JSON.stringify(state)
        }

        // Each modal layer: how it opens, its dialog's name, whether Escape closes it, whether it
        // opens with a control focused (else the dialog itself holds the keys; unset where its
        // own screen decides) and the window flag it owns.
        function layers() {
            return [
                { tag: "optional update", name: "ClientUpdateDialog", escape_closes: true, on_control: true,
                  open: () => win.write_for_test("update_available", true), is_open: () => win.dialogs.update_available },
                { tag: "required update", name: "ClientUpdateDialog", escape_closes: false, on_control: true,
                  open: () => { win.write_for_test("update_required", true); win.write_for_test("update_available", true) },
                  is_open: () => win.dialogs.update_available },
                { tag: "translation stopped", name: "TranslationStoppedDialog", escape_closes: true, on_control: false,
                  open: () => win.write_for_test("session_stopped_visible", true), is_open: () => win.session.session_stopped_visible },
                { tag: "driver install", name: "DriverInstallDialog", escape_closes: false, on_control: false,
                  open: () => win.write_for_test("driver_install_dialog_open", true), is_open: () => win.devices.driver_install_dialog_open },
                { tag: "api key", name: "ApiKeyDialog", escape_closes: true, own: "low_balance",
                  open: () => win.write_for_test("low_balance", true), is_open: () => win.account.low_balance },
                { tag: "meeting app example", name: "MeetingAppSetupExample", escape_closes: true, on_control: true,
                  open: () => { win.write_for_test("windows_platform", true); win.write_for_test("meeting_app_example_open", true) },
                  is_open: () => win.setup.meeting_app_example_open },
                { tag: "postpaid voice", name: "PostpaidVoiceConfirmDialog", escape_closes: true, on_control: true,
                  open: () => { win.write_for_test("qwen_voice_pages_enabled", true); win.write_for_test("postpaid_voice_confirm_visible", true) },
                  is_open: () => win.voices.postpaid_voice_confirm_visible },
                { tag: "settings", name: "SettingsWindow", escape_closes: true, own: "settings_visible",
                  open: () => win.write_for_test("settings_visible", true), is_open: () => win.settings.settings_visible },
                { tag: "hifi guide", name: "HifiCableGuide", escape_closes: true,
                  open: () => { win.write_for_test("windows_platform", true); win.wizard_controller.open_hifi_guide(WindowEnums.SuggestionEntry) }, is_open: () => win.setup.hifi_guide_open },
                { tag: "voice library", name: "VoiceLibraryPage", escape_closes: true,
                  open: () => win.write_for_test("voice_library_open", true), is_open: () => win.voices.voice_library_open },
                // Escape closes the creation and training pages only while something else has the
                // window's Escape on; alone they keep it.
                { tag: "voice creation", name: "VoiceCreationPage", escape_closes: false,
                  open: () => win.write_for_test("reference_reading_active", true), is_open: () => win.voices.reference_reading_active },
                { tag: "voice training", name: "VoiceTrainingPage", escape_closes: false,
                  open: () => win.write_for_test("voice_training_open", true), is_open: () => win.voices.voice_training_open },
                { tag: "sign in", name: "LandingScreen", escape_closes: true, own: "sign_in",
                  open: () => win.write_for_test("sign_in_dialog_open", true), is_open: () => win.account.sign_in_dialog_open },
            ]
        }

        function open(data) {
            win.navigation.focus_window_keys()
            data.open()
            verify(dialog(data.name), data.name)
            tryVerify(() => dialog(data.name).dialog_popup.opened)
            const focused = win.activeFocusItem
            verify(focused && inside(focused, dialog(data.name)), "the keyboard is not in " + data.name + " but " + focused)
            return focused
        }

        function test_opens_holding_the_keys_and_tab_stays_inside_data() { return layers() }
        function test_opens_holding_the_keys_and_tab_stays_inside(data) {
            const first = open(data)
            const d = dialog(data.name)
            if (data.on_control !== undefined)
                compare(first.objectName === "modal_frame", !data.on_control)
            for (let i = 0; i < 14; ++i) {
                keyClick(Qt.Key_Tab, i % 5 === 4 ? Qt.ShiftModifier : Qt.NoModifier)
                verify(inside(win.activeFocusItem, d), data.name + " let Tab out after " + (i + 1) + " presses: "
                       + win.activeFocusItem)
            }
            keyClick(Qt.Key_Escape)
            compare(data.is_open(), !data.escape_closes)
            compare(!!dialog(data.name), !data.escape_closes)
            if (data.escape_closes)
                compare(win.activeFocusItem.objectName, "main_key_scope")
        }

        // Return, Space and Control+Return right after opening: whatever the dialog does with
        // them, the window behind neither starts a session nor opens a page.
        function test_keys_act_only_inside_data() {
            const rows = []
            for (const layer of layers()) {
                for (const key of [{ k: Qt.Key_Return, m: Qt.NoModifier, t: "return" },
                                   { k: Qt.Key_Space, m: Qt.NoModifier, t: "space" },
                                   { k: Qt.Key_Return, m: Qt.ControlModifier, t: "control return" }]) {
                    const row = Object.assign({}, layer)
                    row.tag = layer.tag + ", " + key.t
                    row.key = key
                    rows.push(row)
                }
            }
            return rows
        }
        function test_keys_act_only_inside(data) {
            open(data)
            const before = behind(data.own)
            keyClick(data.key.k, data.key.m)
            compare(starts, 0)
            compare(stops, 0)
            compare(behind(data.own), before)
            // A dialog that opens with no control focused ignores the keys altogether.
            if (data.on_control === false)
                verify(data.is_open())
        }

        // A click on the dimmed area beside a dialog that stays open leaves the keys on the
        // control that held them, so Return and Tab go on from there. The postpaid question is the one exception:
        // such a press gives the keys to its own key scope, and the next Tab reaches "Cancel".
        function test_a_click_beside_the_dialog_keeps_the_keys_inside_data() {
            return layers().filter(l => ["voice library", "voice creation", "voice training"].indexOf(l.tag) < 0)
        }
        function test_a_click_beside_the_dialog_keeps_the_keys_inside(data) {
            open(data)
            const d = dialog(data.name)
            keyClick(Qt.Key_Tab)
            const focused = win.activeFocusItem
            verify(inside(focused, d))
            mouseClick(win.contentItem, 3, win.height - 3)
            // These close on a click beside their card, and hand the keys back to the window.
            if (["ApiKeyDialog", "MeetingAppSetupExample", "SettingsWindow"].indexOf(data.name) >= 0) {
                verify(!data.is_open(), "a click beside it left " + data.name + " open")
                compare(win.activeFocusItem.objectName, "main_key_scope")
                return
            }
            mouseClick(win.contentItem, win.width - 3, 3)
            verify(data.is_open(), "a click beside it closed " + data.name)
            if (data.name === "PostpaidVoiceConfirmDialog") {
                compare(win.activeFocusItem.objectName, "key_scope")
                keyClick(Qt.Key_Return)
                verify(data.is_open())
                keyClick(Qt.Key_Tab)
                compare(win.activeFocusItem.objectName, "cancel_button")
                return
            }
            compare(win.activeFocusItem, focused, "the keys went from " + focused + " to " + win.activeFocusItem)
            keyClick(Qt.Key_Tab)
            verify(inside(win.activeFocusItem, d), "Tab after the click left " + data.name + ": " + win.activeFocusItem)
        }

        // "Configure API key" opens the settings beneath the key dialog in one go: the keys stay in
        // the dialog's key field, where the user types next.
        function test_the_key_dialog_keeps_its_field_when_the_settings_open_beneath() {
            for (const [key, value] of [["access_mode", WindowEnums.PersonalKey], ["service_provider", 3],
                                        ["provider_flags", [true, true, true, false]]])
                win.write_for_test(key, value)
            const button = findChild(win.contentItem, "configure_button")
            verify(button)
            tryVerify(() => button.visible && button.enabled && button.width > 0)
            mouseClick(button)
            compare(win.settings.settings_visible, true)
            const d = dialog("ApiKeyDialog")
            verify(d)
            tryVerify(() => d.dialog_popup.opened && dialog("SettingsWindow").dialog_popup.opened)
            verify(findChild(d, "key_field").has_focus)
            keyClick("k")
            compare(win.service_page.api_key_input, "k")
        }

        // Shift+Tab walks the update dialog's controls backwards, as the test's key and as X11
        // delivers it: one press that matches two of the shortcut's sequences, which the toolkit
        // hands over as an ambiguous activation.
        function test_shift_tab_walks_the_update_dialog_backwards_data() {
            return [
                { tag: "optional, shift tab", required: false, key: Qt.Key_Tab },
                { tag: "required, backtab", required: true, key: Qt.Key_Backtab },
                { tag: "optional, ambiguous", required: false, key: null },
                { tag: "required, ambiguous", required: true, key: null },
            ]
        }
        function test_shift_tab_walks_the_update_dialog_backwards(data) {
            win.write_for_test("update_required", data.required)
            open({ name: "ClientUpdateDialog", open: () => win.write_for_test("update_available", true) })
            const d = dialog("ClientUpdateDialog")
            compare(win.activeFocusItem.objectName, "download_button")
            const backward = findChild(d, "backward_tab_shortcut")
            verify(backward)
            const press = () => {
                if (data.key === null)
                    backward.activatedAmbiguously()
                else
                    keyClick(data.key, Qt.ShiftModifier)
            }
            for (const expected of ["dismiss_button", "download_button", "dismiss_button"]) {
                press()
                compare(win.activeFocusItem.objectName, expected)
                verify(inside(win.activeFocusItem, dialog("ClientUpdateDialog")))
            }
            keyClick(Qt.Key_Tab)
            compare(win.activeFocusItem.objectName, "download_button")
            compare(win.dialogs.update_available, true)
        }

        // A request for the window's own keys while a modal dialog is up (the application's
        // start-up, a picker that closes) leaves them with the dialog.
        function test_the_window_keys_stay_with_the_dialog_up() {
            win.write_for_test("update_available", true)
            tryVerify(() => dialog("ClientUpdateDialog").dialog_popup.opened)
            keyClick(Qt.Key_Tab)
            compare(win.activeFocusItem.objectName, "dismiss_button")
            win.navigation.focus_window_keys()
            compare(win.activeFocusItem.objectName, "dismiss_button")
            win.write_for_test("update_available", false)
            win.navigation.focus_window_keys()
            compare(win.activeFocusItem.objectName, "main_key_scope")
        }
    }
}
