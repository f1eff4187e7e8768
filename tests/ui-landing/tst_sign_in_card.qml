import QtQuick
import QtTest
import Vokari.Ui

// The landing sign-in card on the real window: its state table, the countdown, the message line
// and the callbacks it fires.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        LandingWindow {}
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    TestCase {
        name: "LandingSignInCard"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.write_for_test("english_ui", true)
            win.show()
            win.requestActivate()
            tryVerify(() => win.active)
            // The landing takes the focus once the window has it.
            tryVerify(() => win.activeFocusItem !== null)
        }
        function cleanup() {
            UiText.english = false
        }
        function card() {
            return findChild(win.contentItem, "LandingSignInCard")
        }
        function item(name) {
            return findChild(card(), name)
        }
        function spy(name) {
            // The sign-in's requests are the account controller's signals, the rest the window's.
            const target = name.endsWith("_requested") ? win.account_controller : win
            return createTemporaryObject(spy_component, scene, { target: target, signalName: name })
        }

        // First matching row wins: restoring, Google pending, phone busy, countdown, idle.
        function test_state_table_data() {
            return [
                { tag: "restoring", restoring: true, google: false, phone: false, cooldown: 0,
                  shown: false, google_on: false, fields: false, send: false, sign_in: false, cancel: 0 },
                { tag: "google pending", restoring: false, google: true, phone: false, cooldown: 0,
                  shown: true, google_on: false, fields: false, send: false, sign_in: false, cancel: 44 },
                { tag: "phone busy", restoring: false, google: false, phone: true, cooldown: 30,
                  shown: true, google_on: false, fields: false, send: false, sign_in: false, cancel: 44 },
                { tag: "countdown", restoring: false, google: false, phone: false, cooldown: 45,
                  shown: true, google_on: true, fields: true, send: false, sign_in: true, cancel: 0 },
                { tag: "idle", restoring: false, google: false, phone: false, cooldown: 0,
                  shown: true, google_on: true, fields: true, send: true, sign_in: true, cancel: 0 },
                { tag: "negative countdown is idle", restoring: false, google: false, phone: false, cooldown: -3,
                  shown: true, google_on: true, fields: true, send: true, sign_in: true, cancel: 0 },
            ]
        }
        function test_state_table(data) {
            win.write_for_test("restoring_sign_in", data.restoring)
            win.write_for_test("google_sign_in_pending", data.google)
            win.write_for_test("phone_login_busy", data.phone)
            win.write_for_test("sms_cooldown", data.cooldown)
            const c = card()
            compare(c.visible, data.shown)
            compare(findChild(win.contentItem, "SessionRestoringNotice") !== null, data.restoring)
            compare(item("google_button").enabled, data.google_on)
            compare(item("google_button").opacity, data.google_on ? 1 : 0.55)
            for (const f of ["country_code_field", "phone_number_field", "code_field"]) {
                compare(item(f).editable, data.fields, f)
                compare(item(f).enabled, data.fields, f)
                compare(item(f).input.readOnly, !data.fields, f)
                compare(item(f).opacity, data.fields ? 1 : 0.55, f)
            }
            compare(item("send_code_button").enabled, data.send)
            compare(item("sign_in_button").enabled, data.sign_in)
            const cancel = item("cancel_sign_in_button")
            compare(cancel.height, data.cancel)
            compare(cancel.visible, data.cancel > 0 && data.shown)
            compare(cancel.opacity, 1)
            compare(item("sign_in_button").label, data.phone ? "Verifying…" : "Sign in")
        }

        // Until the service says which sign-ins it offers, the phone fields take no typing and
        // look it: not even the focus, so that no ring invites typing that is dropped; the answer
        // makes them editable again.
        function test_fields_wait_for_the_sign_in_options() {
            win.write_for_test("sms_sign_in_available", false)
            const number = item("phone_number_field")
            for (const f of ["country_code_field", "phone_number_field", "code_field"]) {
                compare(item(f).input.readOnly, true, f)
                compare(item(f).input.enabled, false, f)
                compare(item(f).enabled, false, f)
                compare(item(f).opacity, 0.55, f)
            }
            compare(item("send_code_button").enabled, false)
            mouseClick(number.input)
            compare(number.input.activeFocus, false)
            compare(findChild(number, "focus_ring").visible, false)
            keyClick(Qt.Key_5)
            compare(win.account.phone_number, "")
            win.write_for_test("sms_sign_in_available", true)
            for (const f of ["country_code_field", "phone_number_field", "code_field"]) {
                compare(item(f).input.readOnly, false, f)
                compare(item(f).opacity, 1, f)
            }
            mouseClick(number.input)
            keyClick(Qt.Key_5)
            compare(win.account.phone_number, "5")
        }

        // Signed out from the restoring notice while the options still fail: the card that shows
        // then has its fields disabled as a whole, dimmed and deaf to clicks and typing, as the
        // buttons beside them are; the options coming enable them all.
        function test_fields_after_a_restore_ends_without_the_sign_in_options() {
            win.write_for_test("sms_sign_in_available", false)
            win.write_for_test("restoring_sign_in", true)
            compare(card().visible, false)
            win.write_for_test("restoring_sign_in", false)
            compare(card().visible, true)
            const fields = ["country_code_field", "phone_number_field", "code_field"]
            for (const f of fields) {
                compare(item(f).enabled, false, f)
                compare(item(f).input.enabled, false, f)
                compare(item(f).opacity, 0.55, f)
                compare(item(f).inactive_control, true, f)
            }
            compare(item("send_code_button").enabled, false)
            compare(item("sign_in_button").enabled, false)
            const number = item("phone_number_field")
            mouseClick(number)
            mouseClick(number.input)
            compare(number.input.activeFocus, false)
            keyClick(Qt.Key_7)
            compare(win.account.phone_number, "")
            win.write_for_test("sms_sign_in_available", true)
            for (const f of fields) {
                compare(item(f).enabled, true, f)
                compare(item(f).opacity, 1, f)
            }
            compare(item("send_code_button").enabled, true)
            mouseClick(number.input)
            keyClick(Qt.Key_7)
            compare(win.account.phone_number, "7")
        }

        // The Google button reached by Tab before the service said it offers only SMS: the answer
        // disables it under the focus, and Tab goes on to the next control that takes the
        // keyboard, Shift+Tab to the one before, as they would have from the button.
        function test_tab_goes_on_from_a_button_disabled_under_the_focus_data() {
            return [
                { tag: "forwards", modifiers: Qt.NoModifier, lands: () => item("country_code_field").input },
                { tag: "backwards", modifiers: Qt.ShiftModifier,
                  lands: () => findChild(findChild(win.contentItem, "demo_pause_button"), "focus_target") },
            ]
        }
        function test_tab_goes_on_from_a_button_disabled_under_the_focus(data) {
            win.write_for_test("google_sign_in_available", true)
            win.write_for_test("sms_sign_in_available", false)
            const google = findChild(item("google_button"), "focus_target")
            for (let i = 0; i < 30 && !google.activeFocus; ++i)
                keyClick(Qt.Key_Tab)
            verify(google.activeFocus, "Tab never reached the Google button")
            win.write_for_test("google_sign_in_available", false)
            win.write_for_test("sms_sign_in_available", true)
            compare(item("google_button").enabled, false)
            keyClick(Qt.Key_Tab, data.modifiers)
            compare(win.activeFocusItem, data.lands())
            // And on from there as usual.
            keyClick(Qt.Key_Tab, data.modifiers)
            verify(win.activeFocusItem !== data.lands() && win.activeFocusItem.enabled)
        }

        // Texts as written: the middle dot, the ellipsis, the space before Vokari.
        function test_texts_data() {
            return [
                { tag: "footer en", english: true, busy: true, footer: "Secure sign-in · Google or phone verification",
                  heading: "Welcome to Vokari", sign_in: "Verifying…", cancel: "Cancel sign-in" },
                { tag: "footer zh", english: false, busy: true, footer: "安全登录 · Google 或手机验证码",
                  heading: "欢迎使用 Vokari", sign_in: "正在验证…", cancel: "取消登录" },
                { tag: "idle zh", english: false, busy: false, footer: "安全登录 · Google 或手机验证码",
                  heading: "欢迎使用 Vokari", sign_in: "登录", cancel: "取消登录" },
            ]
        }
        function test_texts(data) {
            win.write_for_test("english_ui", data.english)
            win.write_for_test("phone_login_busy", data.busy)
            const texts = []
            const walk = (it) => {
                if (it.line_height !== undefined)
                    texts.push(it.text)
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(item("card_footer"))
            compare(texts, [data.footer])
            compare(item("card_heading").text, data.heading)
            compare(item("card_caption").text, data.english ? "YOUR NEXT CONVERSATION" : "你的下一场对话")
            compare(item("sign_in_button").label, data.sign_in)
            compare(item("cancel_sign_in_button").label, data.cancel)
        }

        function test_countdown_label_and_width_data() {
            return [
                { tag: "english 60", english: true, cooldown: 60, label: "60s to resend", width: 120 },
                { tag: "chinese 60", english: false, cooldown: 60, label: "60秒后重发", width: 120 },
                { tag: "english 0", english: true, cooldown: 0, label: "Send code", width: 94 },
                { tag: "chinese 0", english: false, cooldown: 0, label: "获取验证码", width: 96 },
            ]
        }
        function test_countdown_label_and_width(data) {
            win.write_for_test("english_ui", data.english)
            win.write_for_test("sms_cooldown", data.cooldown)
            const send = item("send_code_button")
            compare(send.label, data.label)
            compare(send.width, data.width)
            compare(send.x + send.width, card().card_width)
            // The code field takes the rest of the row.
            compare(item("code_field").width, card().card_width - data.width - 8)
        }

        // The phone line as the account controller writes it: the step, the whole line, the words shown.
        function phone_line(step, message, words) {
            win.write_for_test("phone_login_words", words === undefined ? message : words)
            win.write_for_test("phone_login_step", step)
            win.write_for_test("phone_login_message", message)
        }

        function test_message_line_prefers_the_phone_message_and_takes_no_room_when_empty() {
            const c = card()
            const empty_height = c.card_content_height
            win.write_for_test("account_notice", "notice")
            verify(c.card_content_height > empty_height)
            compare(item("sign_in_message").text, "notice")
            phone_line(WindowEnums.Verifying, "phone message")
            compare(item("sign_in_message").text, "phone message")
            phone_line(WindowEnums.NoLine, "")
            win.write_for_test("account_notice", "")
            compare(c.card_content_height, empty_height)
            compare(item("sign_in_message").visible, false)
        }

        // A Google sign-in whose page no browser opened: the page to copy or to open again, under
        // the message and above "Cancel sign-in", only while the sign-in waits; it takes no room
        // once it is gone.
        function test_unopened_google_page_waits_to_be_copied() {
            const c = card()
            const panel = item("GoogleSignInLinkPanel")
            const link = "https://127.0.0.1:41234/oauth/authorize?session=s12&state=" + "4f2a9c7e1b".repeat(6)
            win.write_for_test("google_page_link", link)
            compare(panel.visible, false, "no sign-in waits")
            compare(c.link_height, 0)
            const empty_height = c.card_content_height
            win.write_for_test("google_page_link", "")
            win.write_for_test("google_sign_in_pending", true)
            win.write_for_test("account_notice", "正在等待系统浏览器授权…")
            const message = item("sign_in_message")
            compare(message.visible, true, "the browser is still being opened")
            compare(message.text, "正在等待系统浏览器授权…")
            win.write_for_test("google_page_link", link)
            compare(panel.visible, true)
            compare(findChild(panel, "link_field").text, link)
            // The panel says the browser could not be opened; nothing above it still waits for one.
            compare(message.visible, false)
            compare(c.message_height, 0)
            compare(panel.y, message.y + message.height)
            compare(item("cancel_sign_in_button").y, panel.y + panel.height + 8)
            verify(c.card_content_height >= item("cancel_sign_in_button").y + item("cancel_sign_in_button").height)
            const copy = createTemporaryObject(spy_component, scene, { target: win.settings_controller, signalName: "copy_requested" }), reopen = spy("page_link_reopen_requested")
            findChild(panel, "copy_link_button").activate()
            findChild(panel, "reopen_button").activate()
            compare(copy.signalArguments[0][0], link)
            compare(reopen.signalArguments[0][0], link)
            win.write_for_test("google_sign_in_pending", false)
            win.write_for_test("account_notice", "")
            win.write_for_test("google_page_link", "")
            compare(panel.visible, false)
            compare(c.card_content_height, empty_height)
        }

        // The panel's sentence, address and buttons are drawn in the card's own face, as the
        // message line above them.
        function test_the_link_panel_reads_in_the_cards_face() {
            win.write_for_test("google_page_link", "https://127.0.0.1:41234/oauth/authorize?session=s12")
            win.write_for_test("google_sign_in_pending", true)
            win.write_for_test("account_notice", "正在等待系统浏览器授权…")
            const face = item("sign_in_message").text_item.font.family
            const panel = item("GoogleSignInLinkPanel")
            const texts = []
            const walk = node => {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (child.font !== undefined && child.text !== undefined && child.visible && child.text !== "")
                        texts.push(child)
                    walk(child)
                }
            }
            walk(panel)
            verify(texts.length >= 4, "the sentence, the address and the two button labels")
            for (const text of texts)
                compare(text.font.family, face, text.objectName + " " + text.text)
            win.write_for_test("google_sign_in_pending", false)
            win.write_for_test("account_notice", "")
            win.write_for_test("google_page_link", "")
        }

        // On a 1280 × 720 screen the card with the link panel is taller than its column: it keeps
        // its type sizes and scrolls, and the control the keyboard reaches comes into view.
        function test_a_card_taller_than_its_column_scrolls_to_the_focused_control() {
            win.width = 1280
            win.height = 720 - 48
            win.write_for_test("google_page_link", "https://127.0.0.1:41234/oauth/authorize?session=s12")
            win.write_for_test("google_sign_in_pending", true)
            win.write_for_test("account_notice", "正在等待系统浏览器授权…")
            const c = card()
            const view = item("card_view")
            tryVerify(() => c.card_scrolls)
            compare(c.card_scale, 1)
            verify(view.interactive)
            const seen = (control) => {
                const top = control.mapToItem(view, 0, 0).y
                return top >= 0 && top + control.height <= view.height
            }
            const cancel = item("cancel_sign_in_button")
            findChild(cancel, "focus_target").forceActiveFocus(Qt.TabFocusReason)
            tryVerify(() => seen(cancel), 1000, "the cancel button scrolled into view")
            const first = findChild(item("country_code_field"), "input")
            first.forceActiveFocus(Qt.BacktabFocusReason)
            tryVerify(() => seen(first), 1000, "the first field scrolled back into view")
            // Scrolled to its end, a card that grows shorter stays within its bounds.
            findChild(item("cancel_sign_in_button"), "focus_target").forceActiveFocus(Qt.TabFocusReason)
            tryVerify(() => view.contentY > 0)
            win.write_for_test("google_sign_in_pending", false)
            win.write_for_test("account_notice", "")
            tryVerify(() => view.contentY <= Math.max(0, view.contentHeight - view.height))
        }

        // Settings of an earlier run set aside: said in red before the sign-in leads to the setup,
        // above the account's own message.
        function test_settings_file_notice_is_said_above_the_message_line() {
            const c = card()
            const empty_height = c.card_content_height
            const notice = item("settings_file_notice")
            compare(notice.visible, false)
            const said = "设置文件无法读取，已改用默认设置；原文件保存为 settings.toml.bad：invalid type"
            win.write_for_test("settings_file_notice", said)
            compare(notice.visible, true)
            compare(notice.text, said)
            compare(notice.color, Theme.danger_text)
            verify(c.card_content_height > empty_height)
            win.write_for_test("account_notice", "notice")
            verify(item("sign_in_message").y >= notice.y + notice.height)
            win.write_for_test("account_notice", "")
            win.write_for_test("settings_file_notice", "")
            compare(c.card_content_height, empty_height)
        }

        // A choice made on the landing that could not be saved (a full disk) is said there in red,
        // each condition on its own line, until the save lands.
        function test_settings_save_failure_is_said_until_a_save_lands() {
            const c = card()
            const empty_height = c.card_content_height
            const notice = item("settings_file_notice")
            const failed = "保存设置失败：No space left on device (os error 28)"
            win.write_for_test("settings_save_notice", failed)
            compare(notice.visible, true)
            compare(notice.text, failed)
            compare(notice.color, Theme.danger_text)
            const one_line = c.card_content_height
            verify(one_line > empty_height)
            const reset = "设置文件无法读取，已改用默认设置；原文件保存为 settings.toml.bad：invalid type"
            win.write_for_test("settings_file_notice", reset)
            compare(notice.text, failed + "\n" + reset)
            verify(c.card_content_height > one_line)
            win.write_for_test("settings_save_notice", "")
            compare(notice.text, reset)
            win.write_for_test("settings_file_notice", "")
            compare(notice.visible, false)
            compare(c.card_content_height, empty_height)
        }

        // Refusals read in red, progress, sent codes and a sign-out in the card's secondary text (a
        // status, not a link), in either language: the colour follows the application's text, not
        // its translation (none is installed here).
        function test_message_line_colour_data() {
            return [
                { tag: "wrong code zh", english: false, step: WindowEnums.Refused, message: "INVALID_CODE: 验证码错误，还可尝试 4 次",
                  words: "验证码错误，还可尝试 4 次", shown: "验证码错误，还可尝试 4 次", red: true },
                { tag: "wrong code en", english: true, step: WindowEnums.Refused, message: "INVALID_CODE: 验证码错误，还可尝试 4 次",
                  words: "验证码错误，还可尝试 4 次", red: true },
                { tag: "no code asked for en", english: true, step: WindowEnums.Refused, message: "请先获取验证码", red: true },
                { tag: "bad number zh", english: false, step: WindowEnums.Refused, message: "请输入有效的手机号",
                  shown: "请输入有效的手机号", red: true },
                { tag: "verifying zh", english: false, step: WindowEnums.Verifying, message: "正在验证…", shown: "正在验证…", red: false },
                { tag: "code sent en", english: true, step: WindowEnums.CodeSent, message: "验证码已发送至 +86*******1234，5 分钟内有效",
                  red: false },
                { tag: "cancelled zh", english: false, step: WindowEnums.Cancelled, message: "登录已取消", shown: "登录已取消",
                  red: false },
                { tag: "signed out en", english: true, notice: "已退出登录", red: false },
            ]
        }
        function test_message_line_colour(data) {
            win.write_for_test("english_ui", data.english)
            if (data.notice !== undefined)
                win.write_for_test("account_notice", data.notice)
            else
                phone_line(data.step, data.message, data.words)
            const line = item("sign_in_message")
            if (data.shown !== undefined)
                compare(line.text, data.shown)
            verify(line.visible)
            compare(line.color, data.red ? Theme.danger_text : Theme.landing_text_secondary)
            phone_line(WindowEnums.NoLine, "")
            win.write_for_test("account_notice", "")
        }

        // Each action clears its message first, then fires the window's callback.
        function test_buttons_fire_their_callbacks() {
            win.write_for_test("google_sign_in_available", true)
            const google = spy("google_sign_in_requested"), send = spy("sms_code_requested"), verify_spy = spy("sms_check_requested")
            win.write_for_test("phone_login_message", "old")
            mouseClick(item("google_button"))
            compare(google.count, 1)
            compare(win.account.phone_login_message, "")
            win.write_for_test("account_notice", "old")
            mouseClick(item("send_code_button"))
            compare(send.count, 1)
            compare(win.account.account_notice, "")
            win.write_for_test("account_notice", "old")
            mouseClick(item("sign_in_button"))
            compare(verify_spy.count, 1)
            compare(win.account.account_notice, "")
            // Return in the code field verifies too; in the phone field it does nothing.
            item("code_field").input.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(verify_spy.count, 2)
            item("phone_number_field").input.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(verify_spy.count, 2)
        }

        function test_disabled_buttons_ignore_clicks_keys_and_the_accessibility_action() {
            win.write_for_test("google_sign_in_pending", true)
            const google = spy("google_sign_in_requested"), cancel = spy("sign_in_cancel_requested")
            const button = item("google_button")
            mouseClick(button)
            button.Accessible.pressAction()
            compare(google.count, 0)
            mouseClick(item("cancel_sign_in_button"))
            compare(cancel.count, 1)
            keyClick(Qt.Key_Space)
            compare(cancel.count, 2)
        }

        // Typing reaches the window; the application's writes show in the field.
        function test_fields_are_linked_both_ways() {
            compare(item("country_code_field").text, "+86")
            const phone = item("phone_number_field")
            mouseClick(phone.input)
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_3)
            compare(win.account.phone_number, "13")
            win.write_for_test("phone_number", "139")
            compare(phone.text, "139")
            // A value set without typing, as assistive technology sets it, reaches the window too.
            phone.input.text = "555"
            compare(win.account.phone_number, "555")
            win.write_for_test("sms_code", "123456")
            compare(item("code_field").text, "123456")
            win.write_for_test("sms_code", "")
            compare(item("code_field").text, "")
            // Read-only while busy: the application's value stands, whoever tries to set another.
            win.write_for_test("phone_login_busy", true)
            item("code_field").input.text = "999"
            compare(item("code_field").text, "")
            compare(win.account.sms_code, "")
            win.write_for_test("sms_code", "42")
            compare(item("code_field").text, "42")
            win.write_for_test("phone_login_busy", false)
            win.write_for_test("sms_code", "")
            compare(findChild(item("phone_number_field"), "placeholder").text, "")
            compare(findChild(item("code_field"), "placeholder").text, "6-digit code")
        }

        // The fields tell assistive technology what they are for.
        function test_fields_have_accessible_names() {
            compare(item("country_code_field").input.Accessible.name, "Country calling code")
            compare(item("phone_number_field").input.Accessible.name, "Phone number")
            compare(item("code_field").input.Accessible.name, "Verification code")
            win.write_for_test("english_ui", false)
            compare(item("country_code_field").input.Accessible.name, "国家或地区区号")
            compare(item("phone_number_field").input.Accessible.name, "手机号")
            compare(item("code_field").input.Accessible.name, "验证码")
            win.write_for_test("google_sign_in_pending", true)
            compare(item("code_field").input.Accessible.readOnly, true)
        }

        // A wrapping note pushes everything under it down by its extra height.
        function test_wrapping_note_moves_the_rows_below() {
            const note = item("google_note")
            win.write_for_test("english_ui", false)
            const short_height = note.height
            win.write_for_test("english_ui", true)
            win.width = 900
            win.height = 700
            tryCompare(findChild(win.contentItem, "LandingPage"), "page_width", 900)
            verify(note.height > short_height, "the English note wraps in a 369 px card")
            for (const [name, offset] of [["phone_divider", 212.4], ["phone_row", 247.6], ["code_row", 342.0],
                                          ["sign_in_button", 436.4], ["carrier_note", 498.4]])
                fuzzyCompare(item(name).y, note.height + offset, 1e-6)
        }

        function test_restoring_notice_follows_the_language_and_centres() {
            win.write_for_test("restoring_sign_in", true)
            const notice = findChild(win.contentItem, "SessionRestoringNotice")
            compare(notice.text, "Restoring your session…")
            win.write_for_test("english_ui", false)
            compare(notice.text, "正在恢复登录状态…")
            const p = findChild(win.contentItem, "LandingPage")
            fuzzyCompare(notice.y, (p.hero_available_height - notice.height) / 2, 1e-9)
            win.write_for_test("restoring_sign_in", false)
            compare(findChild(win.contentItem, "SessionRestoringNotice"), null)
            compare(card().visible, true)
        }

        // A restore that takes long says why beneath the notice; the card stays away meanwhile.
        function test_restoring_notice_says_why_it_takes_long() {
            win.write_for_test("restoring_sign_in", true)
            const notice = findChild(win.contentItem, "SessionRestoringNotice")
            const reason = findChild(notice, "restoring_reason")
            compare(reason.visible, false)
            win.write_for_test("account_notice", "Vokari 服务暂未回应，正在继续恢复登录状态…")
            compare(reason.visible, true)
            compare(reason.text, "Vokari 服务暂未回应，正在继续恢复登录状态…")
            verify(reason.y >= notice.implicitHeight, "below the notice's line")
            compare(card().visible, false)
            compare(item("send_code_button").enabled, false)
            win.write_for_test("account_notice", "")
            win.write_for_test("restoring_sign_in", false)
        }

        // Once the restore says why it waits, it offers to try again now and to sign out here,
        // and says what each does; each button asks only while the restore lasts.
        function test_a_waiting_restore_offers_a_way_on() {
            win.write_for_test("restoring_sign_in", true)
            const notice = findChild(win.contentItem, "SessionRestoringNotice")
            const ways = findChild(notice, "restoring_ways")
            const hint = findChild(notice, "restoring_ways_hint")
            compare(ways.visible, false)
            compare(hint.visible, false)
            win.write_for_test("account_notice", "Vokari 服务暂未回应，正在继续恢复登录状态…")
            compare(ways.visible, true)
            compare(hint.visible, true)
            const reason = findChild(notice, "restoring_reason")
            verify(ways.y >= reason.y + reason.height, "below the reason")
            const retry = findChild(notice, "restore_retry_button")
            const sign_out = findChild(notice, "restore_sign_out_button")
            compare(retry.label, "Try again now")
            compare(sign_out.label, "Sign out")
            verify(hint.text.indexOf("Sign out forgets the sign-in stored on this computer") >= 0, hint.text)
            const retries = spy("restore_retry_requested"), sign_outs = spy("restore_sign_out_requested")
            mouseClick(retry)
            compare(retries.count, 1)
            mouseClick(sign_out)
            compare(sign_outs.count, 1)
            win.write_for_test("english_ui", false)
            compare(retry.label, "立即重试")
            compare(sign_out.label, "退出登录")
            win.account_controller.retry_restore()
            compare(retries.count, 2)
            win.write_for_test("account_notice", "")
            win.write_for_test("restoring_sign_in", false)
            win.account_controller.retry_restore()
            win.account_controller.sign_out_while_restoring()
            compare(retries.count, 2)
            compare(sign_outs.count, 1)
        }

        // A sign-out whose stored copy the data folder kept says so on the card, with the way to
        // clear it again beneath the line; the way goes once nothing is left.
        function test_a_stored_copy_left_by_a_sign_out_offers_to_clear_it_again() {
            const button = item("clear_left_sign_in_button")
            compare(button.visible, false)
            win.write_for_test("account_notice", "已退出登录，但本机保存的登录状态未能清除（Read-only file system），请检查数据文件夹后重试清除")
            win.write_for_test("sign_in_left_on_disk", true)
            compare(button.visible, true)
            compare(button.label, "Clear the stored sign-in again")
            const message = item("sign_in_message")
            verify(button.y >= message.y + message.height, "below the line that says why")
            verify(item("card_footer").y >= button.y + button.height, "the footer covers it")
            const clears = spy("left_sign_in_clear_requested")
            mouseClick(button)
            compare(clears.count, 1)
            win.write_for_test("english_ui", false)
            compare(button.label, "重试清除本机登录状态")
            win.write_for_test("sign_in_left_on_disk", false)
            compare(button.visible, false)
            win.account_controller.clear_left_sign_in()
            compare(clears.count, 1)
            win.write_for_test("account_notice", "")
        }
    }
}
