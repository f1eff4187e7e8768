import QtQuick
import QtTest
import Vokari.Ui

Item {
    id: scene
    width: 100
    height: 100

    // The root properties and callbacks of the main window that the shared functions use.
    Component {
        id: window_component
        Item {
            id: win
            // The window's state objects, made by C++ as the window makes them; the tests set them
            // through the same seam as on the window.
            readonly property WindowStates states: WindowStates {}
            readonly property ShellState shell: states.shell
            readonly property VenueScreenState venue: states.venue
            readonly property VoicesState voices: states.voices
            readonly property SettingsState settings: states.settings
            readonly property DialogsState dialogs: states.dialogs
            readonly property DevicesState devices: states.devices
            readonly property AccountState account: states.account
            readonly property SessionState session: states.session
            readonly property SetupState setup: states.setup
            readonly property ServicePageState service_page: states.service_page
            function write_for_test(name, value) {
                return states.write_for_test(name, value)
            }
            // A signed-in window at rest with the pickers up; the meeting's audio routes are in place,
            // as on a window whose devices are there.
            readonly property var starts: ({
                windows_platform: true,
                service_picker_open: true,
                language_picker_open: true,
                region_picker_open: true,
                list_overlay_open: true,
                device_picker_capture: true,
                routes_ready: true,
                language_catalogue_mode: true,
                // The choice in use of each list the device picker shows, but the cable route's.
                speak_input_index: 4,
                voice_output_index: 4,
                listen_source_index: 4,
                // Twenty rows under the first slot's chip: the list's viewport is the room the window leaves.
                slot_input_language_rows: Array.from({ length: 20 }, (_, i) => "language " + i),
                signed_in: true,
                login_method: WindowEnums.LinkPhone,
                workspace_id_text: "ws-1",
                service_provider: WindowEnums.Gemini,
                session_error_text: "old error",
                hifi_guide_step: -1,
            })
            Component.onCompleted: {
                devices_controller.device_keys_ready(keys)
                // The derived states the functions read follow their inputs as on the real window.
                states.link(null)
                for (const name in starts)
                    write_for_test(name, starts[name])
            }
            property var calls: []
            function state_holder(name) {
                for (const group of [session, setup, account, devices, shell, venue, voices, settings, dialogs]) {
                    if (name in group)
                        return group
                }
                return win
            }

            property Item device_picker_keys: keys
            readonly property HistoryState history: states.history
            // The window's controllers, made by C++ with its state objects as on the real window; they
            // hand the keyboard to this window's key scopes.
            readonly property SessionController session_controller: states.session_controller
            readonly property ServiceKeysController service_keys: states.service_keys
            readonly property DevicesController devices_controller: states.devices_controller
            readonly property WizardController wizard_controller: states.wizard_controller
            readonly property AccountController account_controller: states.account_controller
            readonly property VenueController venue_controller: states.venue_controller
            // The session controller's starts and stops, the venue's through the venue controller.
            Connections {
                target: win.session_controller
                function onStart_requested() { win.note("start_clicked") }
                function onStop_requested() { win.note("stop_translation") }
            }
            Connections {
                target: win.venue_controller
                function onVenue_start_requested() { win.note("start_venue") }
                function onVenue_stop_requested() { win.note("stop_venue") }
                // The venue's choices in the shared pickers, handed on by the pickers' controller.
                function onVenue_setting_requested(field, value) { win.note("save_venue_settings " + field + " " + value) }
                function onVenue_devices_check_requested() { win.note("refresh_venue_devices") }
            }
            // The service and key controller hands the service's choice on.
            Connections {
                target: win.service_keys
                function onService_provider_requested(index) { win.note("set_service_provider " + index) }
            }
            // The pickers' controller hands the device refresh on.
            Connections {
                target: win.devices_controller
                function onDevice_refresh_requested() { win.note("refresh_audio_devices") }
            }
            // The account controller asks for the sign-in options.
            Connections {
                target: win.account_controller
                function onSign_in_options_requested() { win.note("load_sign_in_options") }
            }

            function note(name) { calls = calls.concat([name]) }

            Item { id: keys }
        }
    }

    TestCase {
        name: "WindowFunctions"
        when: windowShown

        // A derived state the window computes is reached through the states it follows.
        function inputs_of(key, value) {
            if (key === "service_ready")
                return { access_mode: value ? WindowEnums.Managed : WindowEnums.PersonalKey, personal_key_ready: value, venue_key_ready: value }
            if (key === "service_selectable_rows")
                return { service_selectable: value }
            return { [key]: value }
        }

        // Each state goes to the object of its group.
        function make(props) {
            const all = props || {}
            const w = createTemporaryObject(window_component, scene)
            verify(w)
            for (const key in all) {
                const inputs = inputs_of(key, all[key])
                for (const name in inputs)
                    verify(w.write_for_test(name, inputs[name]), name)
                if (key !== Object.keys(inputs)[0])
                    compare(w.state_holder(key)[key], all[key], key)
            }
            return w
        }

        function overlays(w) {
            return [w.service_page.service_picker_open, w.service_page.region_picker_open, w.devices.language_picker_open, w.devices.device_picker_open, w.devices.list_overlay_open]
        }

        function test_session_button_cancels_a_preparation_data() {
            return [
                { tag: "meeting", mode: 0, pending_after: false },
                { tag: "venue", mode: 2, pending_after: false },
            ]
        }

        function test_session_button_cancels_a_preparation(row) {
            const w = make({ session_mode: row.mode, audio_preparing: true, start_pending: true })
            w.session_controller.press_session_button()
            compare(w.session.audio_preparing, false)
            compare(w.session.start_pending, row.pending_after)
            compare(w.calls, ["stop_translation"])
            // The overlays stay as they were.
            compare(overlays(w), [true, true, true, false, true])
        }

        function test_session_button_refused_while_busy_data() {
            return [
                { tag: "start pending", props: { start_pending: true } },
                { tag: "Hi-Fi guide open", props: { hifi_guide_open: true } },
            ]
        }

        function test_session_button_refused_while_busy(row) {
            const w = make(row.props)
            w.session_controller.press_session_button()
            compare(w.calls, [])
            compare(overlays(w), [true, true, true, false, true])
            compare(w.session.session_active, false)
        }

        function test_session_button_starts_and_stops_a_meeting() {
            const w = make({ device_picker_open: true })
            w.session_controller.press_session_button()
            compare(overlays(w), [false, false, false, false, false])
            compare(w.session.session_active, true)
            compare(w.session.session_phase, WindowEnums.Connecting)
            compare(w.session.session_phase, WindowEnums.Connecting)
            compare(w.session.session_error_text, "")
            compare(w.calls, ["start_clicked"])
            w.write_for_test("session_error_text", "失败")
            w.session_controller.press_session_button()
            compare(w.session.session_active, false)
            compare(w.session.session_error_text, "")
            compare(w.calls, ["start_clicked", "stop_translation"])
        }

        function test_session_button_in_a_meeting_that_may_not_start_data() {
            return [
                { tag: "signed in", signed_in: true, calls: [], dialog: true },
                { tag: "signed out", signed_in: false, calls: ["load_sign_in_options"], dialog: false },
            ]
        }

        function test_session_button_in_a_meeting_that_may_not_start(row) {
            const w = make({ service_ready: false, signed_in: row.signed_in })
            w.session_controller.press_session_button()
            compare(w.session.session_active, false)
            compare(w.calls, row.calls)
            compare(w.account.low_balance, row.dialog)
            compare(w.account.sign_in_dialog_open, !row.dialog)
        }

        function test_session_button_in_venue_mode_data() {
            return [
                { tag: "venue running", props: { venue_live: true }, calls: ["stop_venue"], dialog: false },
                { tag: "signed out", props: { signed_in: false }, calls: [], dialog: false },
                { tag: "allowed", props: {}, calls: ["start_venue"], dialog: false },
                { tag: "not allowed", props: { service_ready: false }, calls: [], dialog: true },
            ]
        }

        function test_session_button_in_venue_mode(row) {
            const w = make(Object.assign({ session_mode: 2 }, row.props))
            w.session_controller.press_session_button()
            compare(overlays(w), [false, false, false, false, false])
            compare(w.calls, row.calls)
            compare(w.account.low_balance, row.dialog)
            compare(w.session.session_active, false)
            if (row.dialog)
                compare(w.service_page.key_dialog_venue, true)
        }

        function test_request_start() {
            const out = make({ signed_in: false })
            out.session_controller.request_start()
            compare([out.account.login_method, out.account.sign_in_dialog_open, out.account.low_balance], [0, true, false])
            compare(out.calls, ["load_sign_in_options"])

            const signed = make({ session_mode: 0 })
            signed.session_controller.request_start()
            compare([signed.account.low_balance, signed.service_page.key_dialog_venue, signed.service_page.key_dialog_workspace_text], [true, false, "ws-1"])
            compare([signed.account.sign_in_dialog_open, signed.account.login_method], [false, WindowEnums.LinkPhone])
            compare(signed.calls, [])
        }

        function test_open_hifi_guide_data() {
            return [
                { tag: "cable absent", props: { hifi_cable_absent: true }, open: true, step: 0 },
                { tag: "cable present", props: {}, open: true, step: 1 },
                { tag: "not Windows", props: { windows_platform: false }, open: false, step: -1 },
            ]
        }

        function test_open_hifi_guide(row) {
            const w = make(Object.assign({ device_picker_open: true }, row.props))
            w.wizard_controller.open_hifi_guide(WindowEnums.SuggestionEntry)
            compare(w.setup.hifi_guide_open, row.open)
            compare(w.setup.hifi_guide_step, row.step)
            compare([w.devices.device_picker_open, w.devices.list_overlay_open], row.open ? [false, false] : [true, true])
        }

        function test_select_translation_service_data() {
            return [
                { tag: "0", index: 0, props: {}, provider: 0, calls: ["set_service_provider 0"], closed: true },
                { tag: "3", index: 3, props: {}, provider: 3, calls: ["set_service_provider 3"], closed: true },
                { tag: "not selectable", index: 1, props: {}, provider: 1, calls: [], closed: false },
                { tag: "out of range", index: 4, props: { service_selectable_rows: [true, true, true, true, true] }, provider: 1, calls: [], closed: false },
                { tag: "negative", index: -1, props: {}, provider: 1, calls: [], closed: false },
                { tag: "missing row", index: 3, props: { service_selectable_rows: [true] }, provider: 1, calls: [], closed: false },
                { tag: "session running", index: 0, props: { session_active: true }, provider: 1, calls: [], closed: false },
                { tag: "venue running", index: 0, props: { venue_live: true }, provider: 1, calls: [], closed: false },
                { tag: "signed out", index: 0, props: { signed_in: false }, provider: 1, calls: [], closed: false },
                { tag: "for the venue", index: 3, props: { service_picker_for_venue: true }, provider: 1, calls: ["save_venue_settings 2 3"], closed: true },
            ]
        }

        function test_select_translation_service(row) {
            const w = make(row.props)
            w.service_keys.select_translation_service(row.index)
            compare(w.service_page.service_provider, row.provider)
            compare(w.calls, row.calls)
            compare(w.service_page.service_picker_open, !row.closed)
        }

        function test_open_device_picker_refusals_data() {
            return [
                { tag: "venue running, role 1", props: { session_mode: 2, venue_live: true }, role: WindowEnums.ConsoleMicrophoneRole },
                { tag: "venue running, role 6", props: { session_mode: 2, venue_live: true }, role: WindowEnums.SpeakerRouteRole },
                { tag: "meeting running, role 5", props: { session_active: true }, role: WindowEnums.ListenSourceRole },
                { tag: "meeting running, role 6", props: { session_active: true }, role: WindowEnums.SpeakerRouteRole },
                { tag: "start pending, role 5", props: { start_pending: true }, role: WindowEnums.ListenSourceRole },
                { tag: "venue running in personal mode, role 6", props: { venue_live: true }, role: WindowEnums.SpeakerRouteRole },
                // Values that name no role the picker opens for.
                { tag: "no role", props: {}, role: WindowEnums.NoDeviceRole },
                { tag: "past the roles", props: {}, role: 7 },
                { tag: "negative", props: {}, role: -1 },
            ]
        }

        function test_open_device_picker_refusals(row) {
            const w = make(row.props)
            w.devices_controller.open_device_picker(false, row.role)
            compare(w.devices.device_picker_open, false)
            compare(w.calls, [])
        }

        function test_open_device_picker_opens_data() {
            return [
                { tag: "role 1", input: true, role: WindowEnums.ConsoleMicrophoneRole, output_list: false, running: false, highlight: 4 },
                { tag: "role 2", input: false, role: WindowEnums.ConsoleSpeakerRole, output_list: true, running: false, highlight: 4 },
                { tag: "role 4 during a meeting", input: false, role: WindowEnums.LiveSpeakerRole, output_list: true, running: true, highlight: 4 },
                { tag: "role 3 during a meeting", input: true, role: WindowEnums.LiveMicrophoneRole, output_list: false, running: true, highlight: 4 },
                { tag: "role 5", input: false, role: WindowEnums.ListenSourceRole, output_list: false, running: false, highlight: 4 },
                // The cable route's first row while its cable is not ready.
                { tag: "role 6", input: false, role: WindowEnums.SpeakerRouteRole, output_list: false, running: false, highlight: 0 },
            ]
        }

        function test_open_device_picker_opens(row) {
            const w = make({ session_active: row.running })
            w.devices_controller.open_device_picker(row.input, row.role)
            compare(w.devices.device_picker_open, true)
            compare([w.devices.device_picker_role, w.devices.device_picker_capture, w.devices.device_picker_output_list, w.devices.device_picker_has_role],
                    [row.role, row.input, row.output_list, true])
            compare(w.devices.device_picker_venue, false)
            compare(w.calls, ["refresh_audio_devices"])
            compare(w.devices.device_picker_highlight, row.highlight)
            verify(w.device_picker_keys.activeFocus)
        }

        function test_open_device_picker_second_click_closes() {
            const w = make({})
            w.devices_controller.open_device_picker(false, WindowEnums.ConsoleSpeakerRole)
            w.devices_controller.open_device_picker(false, WindowEnums.ConsoleSpeakerRole)
            compare(w.devices.device_picker_open, false)
            compare(w.calls, ["refresh_audio_devices"])
            // Another role while open switches without closing, and refreshes again.
            w.devices_controller.open_device_picker(false, WindowEnums.ConsoleSpeakerRole)
            w.write_for_test("voice_output_index", 1)
            w.devices_controller.open_device_picker(false, WindowEnums.LiveSpeakerRole)
            compare([w.devices.device_picker_open, w.devices.device_picker_role], [true, WindowEnums.LiveSpeakerRole])
            compare(w.devices.device_picker_highlight, 1)
            compare(w.calls, ["refresh_audio_devices", "refresh_audio_devices", "refresh_audio_devices"])
        }

        function test_open_device_picker_in_venue_mode() {
            const w = make({ session_mode: 2 })
            w.devices_controller.open_device_picker(false, WindowEnums.ListenSourceRole)
            compare([w.devices.device_picker_open, w.devices.device_picker_venue, w.devices.device_picker_output_list], [true, true, false])
            w.devices_controller.open_device_picker(false, WindowEnums.ConsoleSpeakerRole)
            compare(w.devices.device_picker_output_list, true)
            compare(w.calls, ["refresh_venue_devices", "refresh_venue_devices"])
        }
    }
}
