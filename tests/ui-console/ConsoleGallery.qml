import QtQuick
import Vokari.Ui

// Scenes of the control bar and the console on the real window component, for screenshots.
Rectangle {
    id: scene

    property bool english: false
    property string page: ""
    readonly property var pages: ["bar-idle", "bar-running", "bar-notice", "bar-notice-narrow", "console-personal",
                                  "console-own-keys", "console-windows", "console-venue", "ear-monitor"]
    readonly property var win: window_component.createObject(null)

    width: 1000
    height: 900
    color: Theme.dark_mode ? "#1F1F1F" : "#FAFAFA"

    Component {
        id: window_component
        MainWindow {}
    }

    function reset() {
        const w = win
        w.write_for_test("english_ui", english)
        w.write_for_test("session_mode", 0)
        w.write_for_test("windows_platform", false)
        w.write_for_test("session_active", false)
        w.write_for_test("audio_preparing", false)
        w.write_for_test("session_phase", WindowEnums.Idle)
        w.write_for_test("session_error_text", "")
        w.write_for_test("signed_in", true)
        w.write_for_test("account_name", "Lin Chen")
        w.write_for_test("access_mode", WindowEnums.Managed)
        w.write_for_test("personal_key_ready", true)
        w.write_for_test("provider_flags", [true, false, false, true])
        w.write_for_test("balance_text", "¥12.50")
        w.write_for_test("price_model_text", "¥0.600")
        w.write_for_test("price_summary_text", "20.8")
        w.write_for_test("routes_ready", true)
        w.write_for_test("speak_input_ready", true)
        w.write_for_test("listen_source_ready", true)
        w.write_for_test("voice_output_ready", true)
        w.write_for_test("speak_input_devices", ["关闭", "MacBook Pro Microphone"])
        w.write_for_test("speak_input_index", 1)
        w.write_for_test("voice_output_devices", ["External Headphones"])
        w.write_for_test("voice_output_index", 0)
        w.write_for_test("speak_input_label", "VokariVirtualMic")
        w.write_for_test("listen_source_label", "VokariMeetingBus")
        w.write_for_test("virtual_cable_missing", false)
        w.write_for_test("mic_level", 0.6)
        w.write_for_test("virtual_cable_status_text", "我说待播：0.8 秒")
        w.write_for_test("voice_output_status_text", "我听待播：1.2 秒")
        w.devices_controller.close_ear_monitor_panel()
        w.write_for_test("monitor_enabled", true)
        w.write_for_test("monitor_volume", 35)
        w.write_for_test("monitor_error_text", "")
    }
    onPageChanged: show()
    onEnglishChanged: show()
    function show() {
        reset()
        const w = win
        if (page === "bar-running") {
            w.write_for_test("session_active", true)
            w.write_for_test("session_phase", WindowEnums.Live)
        } else if (page.startsWith("bar-notice")) {
            // A notice longer than a line, as the window shows it in each language.
            w.write_for_test("session_error_text", english)
                ? "The data folder cannot be written: No space left on device (os error 28). You stay signed in only until Vokari closes; free up disk space or check the folder's permissions."
                : "数据文件夹无法写入：No space left on device (os error 28)。登录状态只保留到 Vokari 关闭，请释放磁盘空间或检查文件夹权限"
        } else if (page === "console-own-keys") {
            w.write_for_test("access_mode", WindowEnums.PersonalKey)
            w.write_for_test("personal_key_ready", false)
            w.write_for_test("provider_flags", [false, false, false, true])
            w.write_for_test("virtual_cable_missing", true)
        } else if (page === "console-windows") {
            w.write_for_test("windows_platform", true)
            w.write_for_test("virtual_cable_missing", true)
            w.write_for_test("session_phase", WindowEnums.Failed)
            w.write_for_test("session_error_text", "")
            w.write_for_test("access_mode", WindowEnums.PersonalKey)
            w.write_for_test("personal_key_ready", false)
        } else if (page === "console-venue") {
            w.write_for_test("session_mode", 2)
            w.write_for_test("venue_speak_input_devices", ["Mixer In"])
            w.write_for_test("venue_speak_input_index", 0)
            w.write_for_test("venue_voice_output_devices", ["Hall Speakers"])
            w.write_for_test("venue_voice_output_index", 0)
            w.write_for_test("venue_speak_input_label", "Mixer In")
            w.write_for_test("venue_routes_ready", true)
        } else if (page === "ear-monitor") {
            w.write_for_test("voice_output_ready", false)
            w.write_for_test("monitor_error_text", english ? "Couldn't save the monitor setting; the previous one is back."
                                                           : "无法保存耳返设置，已恢复原设置。")
        }
    }

    Loader {
        active: scene.page.startsWith("console")
        width: 1000
        height: 900
        sourceComponent: LiveConsole { window: scene.win }
    }
    Loader {
        id: bar_loader
        active: scene.page.startsWith("bar") || scene.page === "ear-monitor"
        // The narrow bar is the one of the smallest window.
        width: scene.page === "bar-notice-narrow" ? 728 : 1028
        y: scene.height - (item ? item.height : 120) - 20
        sourceComponent: ControlBar { window: scene.win }
    }
    Loader {
        active: scene.page === "ear-monitor"
        anchors.fill: parent
        sourceComponent: EarMonitorPanel {
            window: scene.win
            button: bar_loader.item ? (bar_loader.item as ControlBar).ear_monitor_button : null
        }
    }
}
