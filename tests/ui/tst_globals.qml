import QtQuick
import QtTest
import Vokari.Ui

TestCase {
    id: test
    name: "Globals"

    function cleanup() {
        Theme.dark_mode = false
        UiText.english = false
        PlatformInfo.windows_platform = true
        RuntimeTextBridge.enabled = false
        RuntimeTextBridge.to_english = false
    }

    SignalSpy { id: theme_spy; target: Theme; signalName: "dark_mode_changed" }

    function test_theme_tokens_data() {
        return [
            { tag: "accent", dark: "#5A8CF0", light: "#2F6FEB" },
            { tag: "on_accent", dark: "#0E1A33", light: "#FFFFFF" },
            { tag: "window_background", dark: "#1F1F1F", light: "#FAFAFA" },
            { tag: "border", dark: "#363636", light: "#E5E5E5" },
            { tag: "text", dark: "#ECECEC", light: "#111111" },
            { tag: "text_muted", dark: "#A1A1A1", light: "#6B6B6B" },
            // Translucent tokens: the palette writes #RRGGBBAA, Qt reads #AARRGGBB.
            { tag: "scrim", dark: "#99000000", light: "#61111111" },
            { tag: "hover_overlay", dark: "#0DECECEC", light: "#0D111111" },
            { tag: "pressed_overlay", dark: "#17ECECEC", light: "#17111111" },
            { tag: "accent_outline", dark: "#4D5A8CF0", light: "#4D2F6FEB" },
            { tag: "focus_ring", dark: "#5A8CF0", light: "#2F6FEB" },
            { tag: "control_outline", dark: "#8C8C8C", light: "#808080" },
            { tag: "accent_text", dark: "#7FA6F4", light: "#255AC0" },
            { tag: "success_text", dark: "#3EC46D", light: "#127A3A" },
            { tag: "danger_text", dark: "#F06363", light: "#B91C1C" },
            { tag: "landing_background", dark: "#1F1F1F", light: "#F8FAFC" },
            { tag: "landing_text", dark: "#ECECEC", light: "#161B22" },
            { tag: "landing_text_secondary", dark: "#A7B1BF", light: "#536174" },
            { tag: "shadow", dark: "#66000000", light: "#14111111" },
            { tag: "surface_raised", dark: "#373737", light: "#FFFFFF" },
            { tag: "warning", dark: "#E8C14A", light: "#EAB308" },
            { tag: "warning_text", dark: "#E8C14A", light: "#7F6423" },
            { tag: "success", dark: "#3EC46D", light: "#17A34A" },
            { tag: "text_faint", dark: "#38ECECEC", light: "#38111111" },
        ]
    }

    function test_theme_tokens(row) {
        compare(Theme[row.tag], Qt.color(row.light), "light " + row.tag)
        Theme.dark_mode = true
        compare(Theme[row.tag], Qt.color(row.dark), "dark " + row.tag)
        Theme.dark_mode = false
        compare(Theme[row.tag], Qt.color(row.light), "light again " + row.tag)
    }

    function test_theme_fixed_tokens() {
        compare(Theme.duration_fast, 150)
        compare(Theme.duration_slow, 200)
        compare([Theme.radius_large, Theme.radius_medium, Theme.radius_small], [16, 12, 8])
        compare([Theme.space_1, Theme.space_2, Theme.space_3, Theme.space_4, Theme.space_5, Theme.space_6, Theme.space_7],
                [4, 8, 12, 16, 20, 24, 32])
        compare([Theme.size_1, Theme.size_2, Theme.size_3, Theme.size_4, Theme.size_5, Theme.size_6], [32, 16, 20, 14, 24, 12])
    }

    function test_theme_paired_tokens_stay_equal() {
        for (const dark of [false, true]) {
            Theme.dark_mode = dark
            compare(Theme.icon_secondary, Theme.text_tertiary)
        }
    }

    function test_theme_setting_same_value_changes_nothing() {
        theme_spy.clear()
        Theme.dark_mode = false
        compare(theme_spy.count, 0)
        Theme.dark_mode = true
        Theme.dark_mode = true
        compare(theme_spy.count, 1)
    }

    // Bindings on the palette follow a switch of the scheme without any further call.
    Rectangle { id: themed; color: Theme.window_background }

    function test_theme_binding_follows_switch() {
        compare(themed.color, Qt.color("#FAFAFA"))
        Theme.dark_mode = true
        compare(themed.color, Qt.color("#1F1F1F"))
    }

    function test_platform_info_defaults_to_windows() {
        compare(PlatformInfo.windows_platform, true)
        PlatformInfo.windows_platform = false
        compare(PlatformInfo.windows_platform, false)
    }

    Text { id: pair_text; text: UiText.pick("清除搜索", "Clear search") }

    function test_fixed_text_pairs_follow_language() {
        compare(pair_text.text, "清除搜索")
        UiText.english = true
        compare(pair_text.text, "Clear search")
        UiText.english = false
        compare(pair_text.text, "清除搜索")
    }

    property string source_text: "正在连接"
    Text { id: bridged; text: RuntimeTextBridge.translate(test.source_text, RuntimeTextBridge.revision) }

    function test_bridge_disabled_returns_the_text_itself() {
        compare(RuntimeTextBridge.enabled, false)
        compare(RuntimeTextBridge.translate("正在连接"), "正在连接")
        verify(TestHooks.returns_same_string("正在连接"))
        compare(bridged.text, "正在连接")
    }

    // The translator goes in once, at start-up; these steps run in order within one test.
    function test_bridge_lifecycle() {
        // Enabled before any translator: the empty text.
        RuntimeTextBridge.enabled = true
        compare(RuntimeTextBridge.translate("正在连接"), "")
        compare(bridged.text, "")

        RuntimeTextBridge.to_english = true
        TestHooks.install_translator()
        // The binding was evaluated before the translator existed and follows without any change
        // of its own inputs.
        compare(bridged.text, "Connecting")
        compare(RuntimeTextBridge.translate("已连接：Zoom"), "Connected: Zoom")
        compare(RuntimeTextBridge.translate(""), "")

        // A switch of the interface language re-evaluates the binding.
        RuntimeTextBridge.to_english = false
        compare(bridged.text, "正在连接")
        compare(RuntimeTextBridge.translate("Connecting"), "正在连接")
        RuntimeTextBridge.to_english = true
        test.source_text = "已连接：Teams"
        compare(bridged.text, "Connected: Teams")

        RuntimeTextBridge.enabled = false
        compare(bridged.text, "已连接：Teams")
    }
}
