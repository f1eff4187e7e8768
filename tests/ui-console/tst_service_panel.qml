import QtQuick
import QtTest
import Vokari.Ui

// The service card's own rows on the real window: the billing switch, the set-key and install
// buttons, the missing-key notice and the pricing strip, in their states, themes and languages,
// and where each control's action ends up.
Item {
    id: scene
    width: 1000
    height: 900

    Component {
        id: window_component
        MainWindow {}
    }
    Component {
        id: console_component
        LiveConsole { width: 1000; height: 900 }
    }

    TestCase {
        name: "ServicePanel"
        when: windowShown

        property var win
        property var page
        property var modes: []

        function init() {
            win = createTemporaryObject(window_component, scene)
            page = createTemporaryObject(console_component, scene, { window: win })
            modes = []
            win.service_keys.service_mode_requested.connect(access => modes.push(access))
        }
        function cleanup() {
            Theme.dark_mode = false
        }
        function set_state(state) {
            for (const key in state)
                win.write_for_test(key, state[key])
        }
        function panel(name) {
            const slot = findChild(page, name)
            verify(slot && slot.active, name + " exists")
            waitForRendering(slot.item)
            return slot.item
        }
        function in_both_languages(check) {
            for (const english of [false, true]) {
                win.write_for_test("english_ui", english)
                check(english)
            }
            win.write_for_test("english_ui", false)
        }

        function test_billing_switch_data() {
            return [
                { tag: "managed, idle", set: { access_mode: WindowEnums.Managed }, managed_kind: "primary", own_kind: "ghost", enabled: true },
                { tag: "own keys, idle", set: { access_mode: WindowEnums.PersonalKey }, managed_kind: "ghost", own_kind: "primary", enabled: true },
                { tag: "managed, translating", set: { access_mode: WindowEnums.Managed, session_active: true },
                  managed_kind: "primary", own_kind: "ghost", enabled: false },
                { tag: "own keys, venue live", set: { access_mode: WindowEnums.PersonalKey, venue_live: true },
                  managed_kind: "ghost", own_kind: "primary", enabled: false }
            ]
        }
        function test_billing_switch(row) {
            set_state(Object.assign({ signed_in: true }, row.set))
            const item = panel("ServicePanel")
            const managed = findChild(item, "managed_button"), own = findChild(item, "own_keys_button")
            compare(managed.kind, row.managed_kind)
            compare(own.kind, row.own_kind)
            for (const button of [managed, own]) {
                compare(button.enabled, row.enabled)
                compare(button.opacity, row.enabled ? 1 : 0.45)
                compare(button.width, 144)
                compare(button.height, 30)
            }
            // The cells sit at 16, 46, 170 and 326; the row is min(W, 760) - 66 wide.
            compare(item.width, 694)
            compare(managed.x, 170)
            compare(own.x, 326)
            compare(findChild(item, "billing_title").x, 46)

            // A click asks for the mode, even the one in force; the picker closes.
            win.write_for_test("service_picker_open", true)
            mouseClick(managed)
            mouseClick(own)
            if (row.enabled) {
                compare(modes, [WindowEnums.Managed, WindowEnums.PersonalKey])
                compare(win.service_page.service_picker_open, false)
            } else {
                compare(modes, [])
                compare(win.service_page.service_picker_open, true)
            }
            in_both_languages(english => {
                compare(findChild(item, "billing_title").text, english ? "Billing" : "计费方式")
                compare(managed.text, english ? "Vokari service" : "Vokari 服务")
                compare(own.text, english ? "Your own API" : "个人 API")
                compare(managed.width, 144)
            })
        }

        function test_billing_switch_follows_the_application() {
            set_state({ signed_in: true, access_mode: WindowEnums.Managed })
            const item = panel("ServicePanel")
            // The application's answer swaps the looks without a new panel.
            win.write_for_test("access_mode", WindowEnums.PersonalKey)
            compare(panel("ServicePanel"), item)
            compare(findChild(item, "managed_button").kind, "ghost")
            compare(findChild(item, "own_keys_button").kind, "primary")
            // Keys: Space and Return choose, others pass; the press action too.
            const own = findChild(item, "own_keys_button")
            own.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Escape)
            own.Accessible.pressAction()
            compare(modes, [WindowEnums.PersonalKey, WindowEnums.PersonalKey, WindowEnums.PersonalKey])
            // Signed out, the function refuses even when called directly.
            win.write_for_test("signed_in", false)
            compare(findChild(page, "ServicePanel").active, false)
            win.service_keys.choose_service_mode(WindowEnums.Managed)
            compare(modes, [WindowEnums.PersonalKey, WindowEnums.PersonalKey, WindowEnums.PersonalKey])
        }

        function test_set_key_button() {
            set_state({ signed_in: true, access_mode: WindowEnums.PersonalKey, personal_key_ready: false, workspace_id_text: "ws-1" })
            const cell = panel("SetKeyButton")
            const button = findChild(cell, "row_button")
            compare(button.kind, "link")
            in_both_languages(english => {
                compare(button.text, english ? "Set key" : "设置密钥")
                compare(button.width, 80)
            })
            mouseClick(button)
            compare(win.account.low_balance, true, "the key dialog opens")
            compare(win.service_page.key_dialog_workspace_text, "ws-1")
            compare(win.service_page.key_dialog_venue, false)
            compare(button.activeFocus, false, "a click does not take the focus")
            // A stored key removes it, a removed one brings it back.
            win.write_for_test("low_balance", false)
            win.write_for_test("personal_key_ready", true)
            compare(findChild(page, "SetKeyButton").active, false)
            win.write_for_test("personal_key_ready", false)
            compare(findChild(page, "SetKeyButton").active, true)
        }

        function test_set_key_button_in_venue_opens_the_venues_dialog() {
            set_state({ signed_in: true, access_mode: WindowEnums.PersonalKey, session_mode: 2, venue_key_ready: false,
                        venue_service_provider: 3, service_provider: 0 })
            mouseClick(findChild(panel("SetKeyButton"), "row_button"))
            compare(win.account.low_balance, true)
            compare(win.service_page.key_dialog_venue, true)
            compare(win.account.key_dialog_provider, 3)
        }

        function test_install_button() {
            set_state({ virtual_cable_missing: true })
            const button = findChild(panel("RoutesRowButton"), "row_button")
            in_both_languages(english => {
                compare(button.text, english ? "Install" : "安装")
                compare(button.width, 62)
            })
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(win.devices.driver_install_dialog_open, true)
            win.write_for_test("session_mode", 2)
            compare(findChild(page, "RoutesRowButton").active, false, "never in venue interpretation")
        }

        function test_missing_key_notice_data() {
            return [
                { tag: "idle", set: {}, enabled: true },
                { tag: "google sign-in pending", set: { google_sign_in_pending: true }, enabled: false },
                { tag: "translating", set: { session_active: true }, enabled: false },
                { tag: "venue live", set: { venue_live: true }, enabled: false }
            ]
        }
        function test_missing_key_notice(row) {
            set_state(Object.assign({ signed_in: true, access_mode: WindowEnums.PersonalKey, service_provider: 3,
                                      provider_flags: [true, true, true, false] }, row.set))
            const notice = panel("MissingApiKeyNotice")
            const button = findChild(notice, "configure_button")
            compare(button.enabled, row.enabled)
            compare(button.opacity, row.enabled ? 1 : 0.45)
            compare(button.kind, "primary")
            compare(notice.width, 694)
            in_both_languages(english => {
                compare(findChild(notice, "notice_title").text, english ? "Your own API" : "个人 API")
                compare(findChild(notice, "notice_message").text,
                        english ? "No API key for the selected model" : "尚未配置所选模型的 API Key")
                compare(button.text, english ? "Configure API key" : "配置 API Key")
                // The button is its text plus 28; it ends 16 px from the right; the message takes the rest.
                verify(Math.abs(button.width - (notice.button_width)) < 0.01)
                verify(button.width > 28 + 40)
                compare(button.x + button.width, notice.width - 16)
                compare(findChild(notice, "notice_message").width, notice.width - 226 - (button.width - 28))
            })
            mouseClick(button)
            compare(win.settings.settings_visible, row.enabled)
            compare(win.account.low_balance, row.enabled)
            if (row.enabled)
                compare(win.settings.settings_page, WindowEnums.ServicePage)
        }

        function test_missing_key_notice_follows_the_venues_service() {
            set_state({ signed_in: true, access_mode: WindowEnums.PersonalKey, service_provider: 0, venue_service_provider: 3,
                        provider_flags: [true, false, false, false], session_mode: 2 })
            const notice = panel("MissingApiKeyNotice")
            mouseClick(findChild(notice, "configure_button"))
            compare(win.settings.settings_visible, true)
            compare(win.service_page.key_dialog_venue, true, "the dialog serves the venue's service")
            compare(win.account.key_dialog_provider, 3)
            win.write_for_test("settings_visible", false)
            win.write_for_test("low_balance", false)
            win.write_for_test("session_mode", 0)
            compare(findChild(page, "MissingApiKeyNotice").active, false, "the personal service has its key")
            win.write_for_test("provider_flags", [])
            compare(findChild(page, "MissingApiKeyNotice").active, true, "an empty model counts as no key")
        }

        function test_pricing_strip_data() {
            return [
                { tag: "no price, no audio", set: {}, zh: ["待定", "待选音频"], en: ["Pending", "Select audio"] },
                { tag: "price, no audio", set: { price_model_text: "$0.120", price_summary_text: "12.5" },
                  zh: ["$0.120 / 分钟", "待选音频"], en: ["$0.120 / min", "Select audio"] },
                { tag: "price and audio", set: { price_model_text: "$0.120", price_summary_text: "12.5", speak_input_ready: true },
                  zh: ["$0.120 / 分钟", "12.5 分钟"], en: ["$0.120 / min", "12.5 min"] },
                { tag: "short balance", set: { price_model_text: "$0.120", price_summary_text: "<0.1", listen_source_ready: true },
                  zh: ["$0.120 / 分钟", "<0.1 分钟"], en: ["$0.120 / min", "<0.1 min"] },
                { tag: "audio, no estimate", set: { speak_input_ready: true }, zh: ["待定", "待定"], en: ["Pending", "Pending"] },
                { tag: "venue estimate without audio", set: { session_mode: 2, price_summary_text: "3.0",
                                                              venue_price_summary_text: "7.5" },
                  zh: ["待定", "7.5 分钟"], en: ["Pending", "7.5 min"] },
                { tag: "venue without estimate", set: { session_mode: 2 }, zh: ["待定", "待定"], en: ["Pending", "Pending"] }
            ]
        }
        function test_pricing_strip(row) {
            set_state(Object.assign({ signed_in: true, access_mode: WindowEnums.Managed }, row.set))
            const strip = panel("PricingPanel")
            compare(strip.width, 694)
            in_both_languages(english => {
                const want = english ? row.en : row.zh
                compare(findChild(strip, "rate_value").text, want[0])
                compare(findChild(strip, "duration_value").text, want[1])
                compare(findChild(strip, "balance_title").text, english ? "Balance" : "余额")
                compare(findChild(strip, "rate_title").text, english ? "Model rate" : "模型单价")
                compare(findChild(strip, "duration_title").text, english ? "Estimated time" : "预计时长")
            })
            for (const dark of [false, true]) {
                Theme.dark_mode = dark
                compare(findChild(strip, "rate_value").color.toString(), dark ? "#ececec" : "#111111")
                compare(findChild(strip, "rate_title").color.toString(), dark ? "#a1a1a1" : "#6b6b6b")
                compare(findChild(strip, "first_dot").color.toString(), dark ? "#a1a1a1" : "#6b6b6b")
            }
        }

        function test_pricing_strip_exists_only_for_the_managed_service() {
            set_state({ signed_in: true, access_mode: WindowEnums.Managed })
            verify(panel("PricingPanel"))
            win.write_for_test("access_mode", WindowEnums.PersonalKey)
            compare(findChild(page, "PricingPanel").active, false)
            win.write_for_test("access_mode", WindowEnums.Managed)
            win.write_for_test("signed_in", false)
            compare(findChild(page, "PricingPanel").active, false)
        }

        function test_pricing_positions_follow_the_figures() {
            set_state({ signed_in: true, access_mode: WindowEnums.Managed, speak_input_ready: true, price_summary_text: "9.0" })
            const strip = panel("PricingPanel")
            // A figure's rectangle in the window.
            const figure = (name) => {
                const item = findChild(strip, name)
                const p = item.mapToItem(null, 0, 0)
                return Qt.rect(p.x, p.y, item.width, item.height)
            }
            tryVerify(() => figure("duration_value").x > 0)
            const at = strip.mapToItem(null, 0, 0)
            // The figures stand on the strip's middle line.
            compare(figure("duration_value").y + figure("duration_value").height / 2, at.y + 25.5)
            compare(figure("balance_title").y + figure("balance_title").height / 2, at.y + 25.5)
            verify(figure("balance_title").x + figure("balance_title").width <= figure("balance_value").x)
            // A longer price moves the time group right by as much as the price grew.
            const rate = findChild(strip, "rate_value")
            const before = figure("duration_value").x, rate_before = rate.width
            win.write_for_test("price_model_text", "$12345.678")
            tryVerify(() => figure("duration_value").x !== before)
            compare(figure("duration_value").x - before, rate.width - rate_before)
        }

        function test_pricing_strip_shows_service_texts_plainly() {
            set_state({ signed_in: true, access_mode: WindowEnums.Managed, price_model_text: "<b>1</b>", balance_text: "<i>x</i>" })
            const strip = panel("PricingPanel")
            for (const name of ["balance_value", "rate_value", "duration_value"])
                compare(findChild(strip, name).textFormat, Text.PlainText, name)
            compare(findChild(strip, "rate_value").text, "<b>1</b> / 分钟")
        }
    }
}
