import QtQuick
import QtTest
import Vokari.Ui

// The sign-in panel on the real window: which blocks each mode shows and where, the labels and
// enable rules of its buttons, what each button fires, the notices and the fields.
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
    Component {
        id: panel_component
        SignInPanel {}
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    readonly property var all_blocks: ["GoogleSignInButton", "GoogleSignInNotice", "PhoneSignInHeading", "PhoneNumberField",
        "SendCodeButton", "SmsCodeField", "SignInSubmitButton", "PhoneSignInNotice", "SignInCancelButton"]

    TestCase {
        name: "SignInPanel"
        when: windowShown

        property var win: null
        property var panel: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
            panel = createTemporaryObject(panel_component, win.contentItem, { window: win })
            verify(panel)
        }
        // The column places its blocks when it is polished, before the next frame.
        function settle() {
            tryVerify(() => !isPolishScheduled(findChild(panel, "column")))
        }
        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
        }

        function block(name) {
            return findChild(panel, name)
        }
        function content(name) {
            const slot = block(name)
            return slot && slot.active ? slot.item : null
        }
        function spy(signal_name) {
            // The sign-in's requests are the account controller's signals, the rest the window's.
            const target = signal_name.endsWith("_requested") ? win.account_controller : win
            return createTemporaryObject(spy_component, scene, { target: target, signalName: signal_name })
        }
        function present() {
            return scene.all_blocks.filter((name) => block(name).active)
        }

        function test_blocks_by_mode_data() {
            const phone = ["PhoneSignInHeading", "PhoneNumberField", "SendCodeButton", "SmsCodeField",
                           "SignInSubmitButton", "PhoneSignInNotice", "SignInCancelButton"]
            return [
                { tag: "sign in", mode: 0, blocks: scene.all_blocks, title: "欢迎使用 Vokari" },
                { tag: "link Google", mode: 1, blocks: ["GoogleSignInButton", "GoogleSignInNotice", "SignInCancelButton"],
                  title: "绑定 Google 账号" },
                { tag: "link phone", mode: 2, blocks: phone, title: "绑定手机号" },
                // Outside 0 to 2: the phone-linking texts over every block.
                { tag: "unknown 7", mode: 7, blocks: scene.all_blocks, title: "绑定手机号" },
                { tag: "negative", mode: -1, blocks: scene.all_blocks, title: "绑定手机号" },
            ]
        }
        function test_blocks_by_mode(data) {
            win.write_for_test("login_method", data.mode)
            settle()
            compare(present(), data.blocks)
            compare(findChild(panel, "title").text, data.title)
            // Column order, 11 px apart, each at x 28 and 394 wide; the cancel row sits at the bottom.
            let previous = null
            for (const name of data.blocks) {
                const slot = block(name)
                const at = slot.mapToItem(panel, 0, 0)
                compare(at.x, 28, name)
                compare(slot.width, 394, name)
                // The spacer takes the free height above the cancel row.
                if (previous && name !== "SignInCancelButton")
                    compare(at.y, previous.mapToItem(panel, 0, 0).y + previous.height + 11, name)
                previous = slot
            }
            compare(block("SignInCancelButton").mapToItem(panel, 0, 0).y, 556)
            const cancel = findChild(content("SignInCancelButton"), "cancel_button")
            compare(cancel.mapToItem(panel, 0, 0).x, 28 + 314)
            compare(cancel.width, 80)
        }

        // Linking Google with no browser to start: the page to copy or to open again, in place of
        // the note that still waits for the browser, while the link waits; the sign-in shows it
        // only while a Google sign-in waits, the phone link never.
        function test_google_link_page_when_no_browser_opens() {
            const link = "https://127.0.0.1:41234/oauth/authorize?session=s12&state=" + "4f2a9c7e1b".repeat(6)
            const waiting = "正在等待系统浏览器授权…"
            win.write_for_test("account_notice", waiting)
            win.write_for_test("google_page_link", link)
            for (const mode of [0, 2]) {
                win.write_for_test("login_method", mode)
                verify(!block("GoogleLinkPanel").active, mode)
            }
            win.write_for_test("login_method", 0)
            win.write_for_test("google_sign_in_pending", true)
            verify(block("GoogleLinkPanel").active)
            win.write_for_test("login_method", 2)
            verify(!block("GoogleLinkPanel").active)
            win.write_for_test("google_sign_in_pending", false)
            win.write_for_test("login_method", 1)
            settle()
            const slot = block("GoogleLinkPanel")
            verify(slot.active)
            compare(present(), ["GoogleSignInButton", "SignInCancelButton"])
            const button = block("GoogleSignInButton")
            compare(slot.mapToItem(panel, 0, 0).y, button.mapToItem(panel, 0, 0).y + button.height + 11)
            for (const language of [false, true]) {
                UiText.english = language
                for (const text of texts_shown(panel))
                    verify(text.indexOf(waiting) < 0 && text.indexOf("Waiting for authorization") < 0, text)
            }
            UiText.english = false
            verify(slot.mapToItem(panel, 0, 0).y + slot.height + 11 <= block("SignInCancelButton").mapToItem(panel, 0, 0).y)
            compare(findChild(slot.item, "link_field").text, link)
            verify(findChild(slot.item, "rest_text").truncated)
            const copy = createTemporaryObject(spy_component, scene, { target: win.settings_controller, signalName: "copy_requested" })
            const reopen = spy("page_link_reopen_requested")
            findChild(slot.item, "copy_link_button").activate()
            findChild(slot.item, "reopen_button").activate()
            compare(copy.signalArguments[0][0], link)
            compare(reopen.signalArguments[0][0], link)
            win.write_for_test("google_page_link", "")
            verify(!slot.active)
            // With the page gone (the browser answered, or the link ended) the note is back.
            compare(content("GoogleSignInNotice").text, waiting)
        }
        function texts_shown(item) {
            let found = []
            if (!item.visible)
                return found
            if (item.text !== undefined && typeof item.text === "string" && item.text !== "")
                found.push(item.text)
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(texts_shown(item.children[i]))
            return found
        }

        function test_phone_heading_follows_the_subtitle_directly() {
            win.write_for_test("login_method", 2)
            settle()
            const subtitle = findChild(panel, "subtitle")
            compare(block("PhoneSignInHeading").mapToItem(panel, 0, 0).y,
                    subtitle.mapToItem(panel, 0, 0).y + subtitle.height + 11)
        }

        function test_card_is_centred_and_keeps_its_size() {
            win.width = 800
            win.height = 600
            tryCompare(panel, "x", 175)
            tryCompare(panel, "y", -10)
            compare(panel.width, 450)
            compare(panel.height, 620)
        }

        // The subtitle wraps to its own height in each language; the blocks follow it and the
        // cancel row stays at the bottom.
        function test_language_switch_reflows_under_the_subtitle() {
            win.write_for_test("login_method", 1)
            for (const english of [false, true]) {
                win.write_for_test("english_ui", english)
                settle()
                const subtitle = findChild(panel, "subtitle")
                compare(subtitle.height, subtitle.implicitHeight)
                verify(subtitle.lineCount >= 1)
                compare(block("GoogleSignInButton").mapToItem(panel, 0, 0).y,
                        subtitle.mapToItem(panel, 0, 0).y + subtitle.height + 11)
                compare(block("SignInCancelButton").mapToItem(panel, 0, 0).y, 556)
            }
            compare(findChild(panel, "title").text, "Link Google account")
        }

        function test_accessible_texts_follow_what_is_shown() {
            const logo = findChild(panel, "logo")
            compare(logo.Accessible.role, Accessible.Graphic)
            compare(logo.Accessible.name, "")
            compare(findChild(panel, "wordmark").Accessible.name, "Vokari")
            win.write_for_test("login_method", 2)
            win.write_for_test("english_ui", true)
            compare(findChild(panel, "title").Accessible.name, "Link phone number")
            compare(findChild(panel, "subtitle").Accessible.name,
                    "Link a phone number to the current Vokari account; balance, entitlements and history stay")
        }

        function test_theme_recolours_the_same_card() {
            const before = panel
            compare(panel.color, Qt.color("#FFFFFF"))
            Theme.dark_mode = true
            compare(panel.color, Qt.color("#2A2A2A"))
            compare(panel.border.color, Qt.color("#363636"))
            compare(findChild(panel, "subtitle").color, Qt.color("#A1A1A1"))
            verify(panel === before)
        }

        // Flags: P sign-in pending, B bind pending, S SMS busy, G Google offered.
        function test_google_button_data() {
            return [
                { tag: "idle", mode: 0, set: {}, label: "使用 Google 账号继续", enabled: true, fires: "google_sign_in_requested" },
                { tag: "link idle", mode: 1, set: {}, label: "使用 Google 账号绑定", enabled: true, fires: "bind_google" },
                { tag: "sign-in waiting", mode: 0, set: { google_sign_in_pending: true }, label: "正在等待浏览器授权…", enabled: false },
                { tag: "sign-in waiting blocks linking", mode: 1, set: { google_sign_in_pending: true },
                  label: "使用 Google 账号绑定", enabled: false },
                { tag: "link waiting", mode: 1, set: { google_bind_pending: true }, label: "正在等待浏览器授权…", enabled: false },
                { tag: "link waiting blocks sign-in", mode: 0, set: { google_bind_pending: true },
                  label: "使用 Google 账号继续", enabled: false },
                { tag: "SMS busy", mode: 0, set: { phone_login_busy: true }, label: "使用 Google 账号继续", enabled: false },
                { tag: "not offered", mode: 1, set: { google_sign_in_available: false }, label: "使用 Google 账号绑定", enabled: false },
                { tag: "other mode signs in", mode: 4, set: {}, label: "使用 Google 账号继续", enabled: true, fires: "google_sign_in_requested" },
            ]
        }
        function test_google_button(data) {
            win.write_for_test("login_method", data.mode)
            for (const key in data.set)
                win.write_for_test(key, data.set[key])
            const button = content("GoogleSignInButton")
            compare(button.text, data.label)
            compare(button.enabled, data.enabled)
            compare(button.opacity, data.enabled ? 1 : 0.45)
            compare(button.kind, "primary")
            compare(button.height, 42)
            const sign_in = spy("google_sign_in_requested"), bind = spy("google_bind_requested")
            mouseClick(button)
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            const expected = data.enabled ? 2 : 0
            compare(sign_in.count, data.fires === "google_sign_in_requested" ? expected : 0)
            compare(bind.count, data.fires === "bind_google" ? expected : 0)
        }

        function test_send_code_button_data() {
            return [
                { tag: "ready", mode: 0, set: {}, label: "获取验证码", enabled: true, fires: "sms_code_requested" },
                { tag: "linking", mode: 2, set: {}, label: "获取验证码", enabled: true, fires: "send_bind_sms_code" },
                { tag: "one second left", mode: 0, set: { sms_cooldown: 1 }, label: "重新获取 (1s)", enabled: false },
                { tag: "negative is like zero", mode: 2, set: { sms_cooldown: -4 }, label: "获取验证码", enabled: true,
                  fires: "send_bind_sms_code" },
                { tag: "busy", mode: 0, set: { phone_login_busy: true }, label: "获取验证码", enabled: false },
                { tag: "SMS not offered", mode: 0, set: { sms_sign_in_available: false }, label: "获取验证码", enabled: false },
                { tag: "Google sign-in waiting", mode: 2, set: { google_sign_in_pending: true }, label: "获取验证码", enabled: false },
                { tag: "Google link waiting", mode: 0, set: { google_bind_pending: true }, label: "获取验证码", enabled: false },
            ]
        }
        function test_send_code_button(data) {
            win.write_for_test("sms_sign_in_available", true)
            win.write_for_test("login_method", data.mode)
            for (const key in data.set)
                win.write_for_test(key, data.set[key])
            const button = content("SendCodeButton")
            compare(button.text, data.label)
            compare(button.enabled, data.enabled)
            compare(button.kind, "secondary")
            const send = spy("sms_code_requested"), bind = spy("bind_code_requested")
            mouseClick(button)
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            const expected = data.enabled ? 2 : 0
            compare(send.count, data.fires === "sms_code_requested" ? expected : 0)
            compare(bind.count, data.fires === "send_bind_sms_code" ? expected : 0)
        }

        function test_language_switch_keeps_the_countdown() {
            win.write_for_test("sms_sign_in_available", true)
            win.write_for_test("sms_cooldown", 45)
            const button = content("SendCodeButton")
            compare(button.text, "重新获取 (45s)")
            win.write_for_test("english_ui", true)
            compare(button.text, "Resend (45s)")
            verify(!button.enabled)
        }

        function test_submit_button_data() {
            return [
                { tag: "sign in", mode: 0, set: {}, zh: "登录", en: "Sign in", enabled: true, fires: "sms_check_requested" },
                { tag: "confirm link", mode: 2, set: {}, zh: "确认绑定", en: "Confirm link", enabled: true, fires: "confirm_phone_bind" },
                { tag: "verifying", mode: 0, set: { phone_login_busy: true }, zh: "正在验证…", en: "Verifying…", enabled: false },
                { tag: "linking", mode: 2, set: { phone_login_busy: true }, zh: "正在绑定…", en: "Linking…", enabled: false },
                { tag: "SMS not offered", mode: 0, set: { sms_sign_in_available: false }, zh: "登录", en: "Sign in", enabled: false },
                { tag: "Google waiting", mode: 2, set: { google_sign_in_pending: true }, zh: "确认绑定", en: "Confirm link", enabled: false },
                { tag: "Google link waiting", mode: 2, set: { google_bind_pending: true }, zh: "确认绑定", en: "Confirm link", enabled: false },
            ]
        }
        function test_submit_button(data) {
            win.write_for_test("sms_sign_in_available", true)
            win.write_for_test("login_method", data.mode)
            for (const key in data.set)
                win.write_for_test(key, data.set[key])
            // An empty code does not disable the button: the handler answers.
            compare(win.account.sms_code, "")
            const button = content("SignInSubmitButton")
            compare(button.text, data.zh)
            compare(button.enabled, data.enabled)
            const verify_spy = spy("sms_check_requested"), confirm = spy("phone_bind_confirm_requested")
            mouseClick(button)
            compare(verify_spy.count, data.fires === "sms_check_requested" ? 1 : 0)
            compare(confirm.count, data.fires === "confirm_phone_bind" ? 1 : 0)
            win.write_for_test("english_ui", true)
            compare(button.text, data.en)
            compare(button.enabled, data.enabled)
        }

        function test_cancel_data() {
            return [
                { tag: "phone link", mode: 2, set: {}, fires: "google_bind_cancel_requested" },
                { tag: "Google link waiting", mode: 1, set: { google_bind_pending: true }, fires: "google_bind_cancel_requested" },
                { tag: "sign in", mode: 0, set: {}, fires: "sign_in_cancel_requested" },
                { tag: "sign in while verifying", mode: 0, set: { phone_login_busy: true }, fires: "sign_in_cancel_requested" },
            ]
        }
        function test_cancel(data) {
            win.write_for_test("sign_in_dialog_open", true)
            win.write_for_test("login_method", data.mode)
            for (const key in data.set)
                win.write_for_test(key, data.set[key])
            const button = findChild(content("SignInCancelButton"), "cancel_button")
            verify(button.enabled)
            const bind = spy("google_bind_cancel_requested"), sign_in = spy("sign_in_cancel_requested")
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(bind.count, data.fires === "google_bind_cancel_requested" ? 1 : 0)
            compare(sign_in.count, data.fires === "sign_in_cancel_requested" ? 1 : 0)
            compare(win.account.sign_in_dialog_open, false)
            compare(win.account.login_method, 0)
        }

        function test_notices_data() {
            const conflict = "此手机号码已属于另外一个账号。请使用未注册的手机号码绑定。"
            return [
                { tag: "sign in, SMS not yet offered", mode: 0, set: {},
                  google: "将在系统浏览器中安全登录；Vokari 不获取你的 Google 密码", phone: "短信登录暂不可用" },
                { tag: "sign in, SMS offered", mode: 0, set: { sms_sign_in_available: true },
                  phone: "验证码短信可能产生运营商费用" },
                { tag: "Google link", mode: 1, set: {}, google: "绑定不会退出当前账号；取消或失败不会改动账号" },
                { tag: "account notice wins", mode: 1, set: { account_notice: "正在等待系统浏览器授权…" },
                  google: "正在等待系统浏览器授权…" },
                { tag: "phone link", mode: 2, set: { sms_sign_in_available: true }, phone: "将向该手机号发送绑定验证码" },
                { tag: "message wins over unavailable", mode: 0,
                  set: { phone_login_words: "请输入有效的手机号", phone_login_step: WindowEnums.Refused,
                         phone_login_message: "请输入有效的手机号" },
                  phone: "请输入有效的手机号" },
                { tag: "conflict is red", mode: 2, set: { phone_login_message: conflict }, phone: conflict, red: true },
                { tag: "conflict plus a character is grey", mode: 2,
                  set: { phone_login_words: conflict + "!", phone_login_message: conflict + "!" },
                  phone: conflict + "!" },
            ]
        }
        function test_notices(data) {
            win.write_for_test("login_method", data.mode)
            for (const key in data.set)
                win.write_for_test(key, data.set[key])
            if (data.google !== undefined)
                compare(content("GoogleSignInNotice").text, data.google)
            if (data.phone !== undefined) {
                const notice = content("PhoneSignInNotice")
                compare(notice.text, data.phone)
                compare(notice.color, Qt.color(data.red ? "#DC2626" : "#6B6B6B"))
            }
        }

        function test_conflict_notice_in_english() {
            win.write_for_test("login_method", 2)
            win.write_for_test("english_ui", true)
            win.write_for_test("phone_login_message", "此手机号码已属于另外一个账号。请使用未注册的手机号码绑定。")
            const notice = content("PhoneSignInNotice")
            compare(notice.text, "This phone number belongs to another account. Please link an unregistered phone number.")
            compare(notice.color, Qt.color("#DC2626"))
        }

        function test_heading_lines_are_equal_and_8_px_from_the_caption() {
            for (const mode of [0, 2]) {
                win.write_for_test("login_method", mode)
                const heading = content("PhoneSignInHeading")
                const left = findChild(heading, "left_line"), right = findChild(heading, "right_line")
                const caption = findChild(heading, "caption")
                compare(caption.text, mode === 2 ? "输入要绑定的手机号" : "或使用手机号登录")
                compare(left.width, right.width)
                compare(caption.x - (left.x + left.width), 8)
                compare(right.x - (caption.x + caption.width), 8)
                compare(right.x + right.width, 394)
            }
        }

        function test_fields_write_the_window_and_lock_while_busy_or_unoffered_data() {
            return [
                { tag: "open", set: { sms_sign_in_available: true }, locked: false },
                { tag: "busy", set: { sms_sign_in_available: true, phone_login_busy: true }, locked: true },
                { tag: "not offered", set: { sms_sign_in_available: false }, locked: true },
            ]
        }
        function test_fields_write_the_window_and_lock_while_busy_or_unoffered(data) {
            win.write_for_test("phone_number", "138")
            for (const key in data.set)
                win.write_for_test(key, data.set[key])
            const row = content("PhoneNumberField")
            const code = findChild(row, "country_code_field"), number = findChild(row, "number_field")
            const sms = content("SmsCodeField")
            compare(Qt.point(code.x, code.width), Qt.point(0, 86))
            compare(Qt.point(number.x, number.width), Qt.point(94, 300))
            compare(code.text, "+86")
            compare(number.text, "138")
            for (const field of [code, number, sms]) {
                compare(field.read_only, data.locked)
                verify(field.accessible_label !== "")
            }
            number.focus_input()
            keyClick(Qt.Key_0)
            sms.focus_input()
            keyClick(Qt.Key_A)
            compare(win.account.phone_number, data.locked ? "138" : "1380")
            // No filter: a letter goes in as typed.
            compare(win.account.sms_code, data.locked ? "" : "a")
        }

        function test_values_survive_a_trip_through_google_linking() {
            win.write_for_test("sms_sign_in_available", true)
            win.write_for_test("phone_country_code", "")
            win.write_for_test("sms_code", "1234567")
            win.write_for_test("login_method", 1)
            verify(!content("SmsCodeField"))
            win.write_for_test("login_method", 2)
            compare(content("SmsCodeField").text, "1234567")
            const code = findChild(content("PhoneNumberField"), "country_code_field")
            compare(code.text, "")
            compare(findChild(code, "placeholder").visible, true)
        }

        function test_focus_passes_through_the_blocks_in_column_order() {
            win.write_for_test("sms_sign_in_available", true)
            const order = [content("GoogleSignInButton"), findChild(findChild(content("PhoneNumberField"), "country_code_field"), "input"),
                           findChild(findChild(content("PhoneNumberField"), "number_field"), "input"), content("SendCodeButton"),
                           findChild(content("SmsCodeField"), "input"), content("SignInSubmitButton"),
                           findChild(content("SignInCancelButton"), "cancel_button")]
            order[0].forceActiveFocus(Qt.TabFocusReason)
            for (let i = 1; i < order.length; ++i) {
                keyClick(Qt.Key_Tab)
                verify(order[i].activeFocus, "stop " + i)
            }
        }
    }
}
