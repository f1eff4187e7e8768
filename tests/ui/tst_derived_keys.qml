import QtQuick
import QtTest
import Vokari.Ui

// The window's keyboard rules against a stand-in window that records what the rules call.
Item {
    id: scene
    width: 400
    height: 300

    Item {
        id: host
        anchors.fill: parent

        property var calls: []
        function record(name, arg) { calls.push(arg === undefined ? name : name + ":" + arg) }

        // Live screen
        property int session_mode: 0
        property bool live_screen_mode: WindowLogic.live_screen_mode(session_mode)
        property bool audio_preparing: false
        property bool session_active: false
        property bool live_routes_ready: true
        property bool service_ready: true
        property string session_status_text: "准备就绪"
        property string session_error_text: ""
        // Blockers and dialogs
        property bool update_available: false
        property bool update_required: false
        property bool session_error_dialog_open: false
        property bool settings_visible: false
        property int settings_page: 3
        property bool first_run_wizard_open: false
        property bool sign_in_dialog_open: false
        property bool sign_in_prompt: false
        property bool hifi_guide_visible: false
        property bool monitor_volume_dragging: false
        property bool low_balance: false
        property string key_dialog_key_text: "sk-123"
        property bool driver_install_prompt_open: false
        property bool setup_popover_open: false
        property bool route_dropdown_open: false
        property bool cable_installing: false
        property bool voice_query_flag_b: false
        property bool postpaid_voice_confirm_visible: false
        property bool voice_creation_flag_b: false
        property bool reference_reading_active: false
        property int settings_active_row: -1
        property bool auxiliary_dialog_open: false
        property int login_method: 0
        // Pickers
        property bool service_picker_open: false
        property int service_picker_highlight: 0
        property var service_available: [true, false, false, true]
        property bool language_picker_open: false
        property int language_picker_highlight: 0
        property bool device_picker_open: false
        property int device_picker_highlight: 0
        property var device_picker_rows: ["a", "b", "c", "d", "e"]
        property bool voice_picker_open: false
        property int voice_picker_highlight: 0
        property var voice_picker_options: ["v0", "v1", "v2"]
        property bool voice_picker_in_settings: true
        property bool tab_backward: false
        property int voice_picker_tab_count: 0

        function toggle_translation() { record("toggle_translation") }
        function stop_translation() { record("stop_translation") }
        function start_clicked() { record("start_clicked") }
        function request_start() { record("request_start") }
        function cancel_sign_in() { record("cancel_sign_in") }
        function cancel_google_bind() { record("cancel_google_bind") }
        function move_service_highlight(step) {
            service_picker_highlight = WindowLogic.service_highlight_step(service_picker_highlight, step > 0, service_available)
        }
        function select_translation_service(index) { record("select_translation_service", index) }
        function move_language_highlight(step) { language_picker_highlight += step }
        function choose_language(row) { record("choose_language", row) }
        function choose_device(row) { record("choose_device", row) }
        function choose_list_row(row) { record("choose_list_row", row) }
        function scroll_voice_row_into_view() { record("scroll_voice_row_into_view") }

        WindowKeys {
            id: keys
            window: host
        }

        TextInput {
            id: field
            width: 200
            height: 30
            property int returns: 0
            onAccepted: ++returns
        }
    }

    TestCase {
        name: "WindowKeys"
        when: windowShown

        readonly property var defaults: ({})

        function initTestCase() {
            for (const name of ["session_mode", "audio_preparing", "session_active", "live_routes_ready", "service_ready",
                    "session_status_text", "session_error_text", "update_available", "update_required",
                    "session_error_dialog_open", "settings_visible", "settings_page", "first_run_wizard_open",
                    "sign_in_dialog_open", "sign_in_prompt", "hifi_guide_visible", "monitor_volume_dragging",
                    "low_balance", "key_dialog_key_text", "driver_install_prompt_open", "setup_popover_open",
                    "route_dropdown_open", "cable_installing", "voice_query_flag_b", "postpaid_voice_confirm_visible",
                    "voice_creation_flag_b", "reference_reading_active", "settings_active_row", "auxiliary_dialog_open",
                    "login_method", "service_picker_open", "service_picker_highlight", "language_picker_open",
                    "language_picker_highlight", "device_picker_open", "device_picker_highlight", "device_picker_rows",
                    "voice_picker_open", "voice_picker_highlight", "voice_picker_options", "voice_picker_in_settings",
                    "tab_backward", "voice_picker_tab_count"])
                defaults[name] = host[name]
        }

        function init() {
            for (const name in defaults)
                host[name] = defaults[name]
            host.calls = []
            field.returns = 0
            keys.window_key_handler.forceActiveFocus()
        }

        function focus_on(handler) {
            handler.forceActiveFocus()
            verify(handler.activeFocus)
        }

        // Control+Return

        function test_start_stop_data() {
            return [
                { tag: "start", set: {}, calls: ["start_clicked"], active: true, status: "正在连接" },
                { tag: "stop", set: { session_active: true, session_error_text: "x" }, calls: ["stop_translation"], active: false, error: "" },
                { tag: "venue toggles", set: { session_mode: 2, session_active: true }, calls: ["toggle_translation"], active: true },
                { tag: "preparing toggles", set: { audio_preparing: true }, calls: ["toggle_translation"], active: false },
                { tag: "routes not ready", set: { live_routes_ready: false }, calls: [], active: false, error: "请检查音频设备" },
                { tag: "no service", set: { service_ready: false }, calls: ["request_start"], active: false },
            ]
        }

        function test_start_stop(data) {
            for (const name in data.set)
                host[name] = data.set[name]
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(host.calls, data.calls)
            compare(host.session_active, data.active)
            if (data.status !== undefined)
                compare(host.session_status_text, data.status)
            if (data.error !== undefined)
                compare(host.session_error_text, data.error)
        }

        function test_meta_return_and_enter_also_act() {
            keyClick(Qt.Key_Enter, Qt.MetaModifier)
            compare(host.calls, ["start_clicked"])
        }

        function test_blockers_data() {
            return ["update_available", "update_required", "session_error_dialog_open", "settings_visible",
                "first_run_wizard_open", "sign_in_dialog_open", "sign_in_prompt", "hifi_guide_visible",
                "monitor_volume_dragging", "low_balance", "driver_install_prompt_open", "setup_popover_open",
                "route_dropdown_open", "cable_installing", "voice_query_flag_b", "postpaid_voice_confirm_visible"]
                .map(name => ({ tag: name, name: name }))
        }

        function test_blockers(data) {
            host[data.name] = true
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(host.calls, [])
            compare(host.session_active, false)
        }

        function test_not_in_archive_mode() {
            host.session_mode = 1
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(host.calls, [])
        }

        function test_control_return_reaches_the_window_before_a_text_field() {
            focus_on(field)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(host.calls, ["start_clicked"])
            compare(field.returns, 0)
            keyClick(Qt.Key_Return)
            compare(field.returns, 1)
            compare(host.calls, ["start_clicked"])
        }

        // Escape

        function test_escape_closes_one_thing_at_a_time() {
            host.update_available = true
            host.settings_visible = true
            keyClick(Qt.Key_Escape)
            compare(host.update_available, false)
            compare(host.settings_visible, true)
            keyClick(Qt.Key_Escape)
            compare(host.settings_visible, false)
        }

        function test_required_update_swallows_escape() {
            host.update_available = true
            host.update_required = true
            host.service_picker_open = true
            keyClick(Qt.Key_Escape)
            compare(host.update_available, true)
            compare(host.service_picker_open, true)
        }

        function test_escape_stands_aside_data() {
            return [{ tag: "route dropdown", name: "route_dropdown_open" }, { tag: "hifi guide", name: "hifi_guide_visible" }]
        }

        function test_escape_stands_aside(data) {
            host[data.name] = true
            host.settings_visible = true
            keyClick(Qt.Key_Escape)
            compare(host.settings_visible, true)
        }

        function test_escape_cancels_sign_in_by_method_data() {
            return [{ tag: "phone", method: 0, call: "cancel_sign_in" }, { tag: "google", method: 1, call: "cancel_google_bind" }]
        }

        function test_escape_cancels_sign_in_by_method(data) {
            host.sign_in_dialog_open = true
            host.login_method = data.method
            keyClick(Qt.Key_Escape)
            compare(host.calls, [data.call])
            compare(host.sign_in_dialog_open, false)
            compare(host.login_method, 0)
        }

        function test_escape_low_balance_clears_the_key_text() {
            host.low_balance = true
            keyClick(Qt.Key_Escape)
            compare(host.low_balance, false)
            compare(host.key_dialog_key_text, "")
        }

        // Picker handlers

        function test_service_picker_cycle() {
            host.service_picker_open = true
            focus_on(keys.service_picker_keys)
            keyClick(Qt.Key_Down)
            compare(host.service_picker_highlight, WindowEnums.Settings)
            keyClick(Qt.Key_Down)
            compare(host.service_picker_highlight, WindowEnums.Qwen)
            keyClick(Qt.Key_Up)
            compare(host.service_picker_highlight, WindowEnums.Settings)
        }

        function test_service_picker_commit() {
            host.service_picker_open = true
            host.service_picker_highlight = 4
            focus_on(keys.service_picker_keys)
            keyClick(Qt.Key_Return)
            compare(host.service_picker_open, true)
            compare(host.calls, [])
            host.service_picker_highlight = 5
            keyClick(Qt.Key_Space)
            compare(host.settings_page, 0)
            compare(host.settings_visible, true)
            compare(host.service_picker_open, false)
            host.service_picker_open = true
            host.settings_visible = false
            host.service_picker_highlight = 3
            focus_on(keys.service_picker_keys)
            keyClick(Qt.Key_Return)
            compare(host.calls, ["select_translation_service:3"])
            compare(host.service_picker_open, false)
        }

        function test_language_picker_tab_moves() {
            host.language_picker_open = true
            host.language_picker_highlight = 3
            focus_on(keys.language_picker_keys)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(host.language_picker_highlight, 2)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Down)
            compare(host.language_picker_highlight, 4)
            keyClick(Qt.Key_Return)
            compare(host.calls, ["choose_language:4"])
        }

        function test_device_picker_wraps_and_rejects_tab() {
            host.device_picker_open = true
            host.device_picker_highlight = 4
            focus_on(keys.device_picker_keys)
            keyClick(Qt.Key_Down)
            compare(host.device_picker_highlight, 0)
            keyClick(Qt.Key_Up)
            compare(host.device_picker_highlight, 4)
            host.device_picker_rows = []
            keyClick(Qt.Key_Down)
            compare(host.device_picker_highlight, 4)
            keyClick(Qt.Key_Space)
            compare(host.calls, ["choose_device:4"])
            // Tab is not the device picker's: the focus chain takes it.
            keyClick(Qt.Key_Tab)
            compare(host.device_picker_open, true)
        }

        function test_voice_picker_moves_and_tabs_out() {
            host.voice_picker_open = true
            host.voice_picker_highlight = 0
            focus_on(keys.voice_picker_keys)
            keyClick(Qt.Key_Up)
            compare(host.voice_picker_highlight, 2)
            compare(host.calls, ["scroll_voice_row_into_view"])
            host.voice_picker_options = []
            keyClick(Qt.Key_Down)
            compare(host.voice_picker_highlight, 0)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            compare(host.voice_picker_open, false)
            compare(host.voice_picker_in_settings, false)
            compare(host.tab_backward, true)
            compare(host.voice_picker_tab_count, 1)
        }

        function test_voice_tab_count_saturates() {
            host.voice_picker_open = true
            host.voice_picker_tab_count = 2147483647
            focus_on(keys.voice_picker_keys)
            keyClick(Qt.Key_Tab)
            compare(host.voice_picker_tab_count, 2147483647)
            compare(host.tab_backward, false)
        }
    }
}
