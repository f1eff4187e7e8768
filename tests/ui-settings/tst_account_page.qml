import QtQuick
import QtTest
import Vokari.Ui

// The account page on the real window: which rows exist in each state and in which order, the
// rows' heights, the sign-in flows' busy flags, the linked methods, the usage records and their
// details, the recharge-link panel, and every button's way to the window's callbacks.
Item {
    id: scene
    width: 300
    height: 100

    Component {
        id: window_component
        SettingsTestWindow { Component.onCompleted: write_for_test("settings_page", WindowEnums.AccountPage) }
    }
    Component {
        id: spy_component
        SignalSpy {}
    }

    // The rows of the column, top to bottom.
    readonly property var all_rows: ["IdentityCard", "SignedOutCard", "SignInMethodsHeading", "GoogleLinkCard",
        "PhoneBindingCard", "BalanceHeading", "BalanceCard", "ServiceModeHeading", "ServiceModeSection",
        "UsageLinkCard", "ServicesKeysLinkCard", "AccountInfoHeading", "AccountIdRow", "SignOutBlock",
        "UsageHeading", "UsageNote", "AccountUsageSpacer", "UsageEmptyState", "UsageRecordList", "UsageListNoteGap",
        "UsageListNote", "ManagedUsageHeading", "UsageWebPageRow", "UsageLinkPanel", "RechargeLinkPanel", "AccountNoticeGap", "AccountNoticeLine"]
    readonly property var account_rows: ["IdentityCard", "SignInMethodsHeading", "GoogleLinkCard", "PhoneBindingCard",
        "BalanceHeading", "BalanceCard", "ServiceModeHeading", "ServiceModeSection", "UsageLinkCard",
        "AccountInfoHeading", "AccountIdRow", "SignOutBlock"]
    readonly property var usage_rows: ["UsageHeading", "UsageNote", "AccountUsageSpacer", "UsageEmptyState",
        "UsageRecordList", "UsageListNoteGap", "UsageListNote", "ManagedUsageHeading", "UsageWebPageRow"]

    function record(n) {
        return { id: "record-" + n, total_text: n + " Token", detail_text: "qwen · 1.00 分钟 · 服务商已确认\n输入: 1 · 输出: 2\n输入音频: 1 / 文本: 0 · 输出音频: 2 / 文本: 0",
                 time_text: "2026-12-19 07:00:0" + n + " · 我说", summary_text: "千问 · 1.00 分钟 · 服务商已确认" }
    }

    TestCase {
        id: test
        name: "AccountPage"
        when: windowShown

        property var win: null

        function init() {
            win = createTemporaryObject(window_component, scene)
            win.write_for_test("account_name", "Ada")
            win.write_for_test("account_id", "user-42")
            win.write_for_test("available_balance_text", "可用余额 ¥12.00")
            win.write_for_test("balance_breakdown_text", "余额 ¥12.00 · 已预留 ¥0.00 · 待冲抵 ¥0.00")
            win.show()
            win.requestActivate()
            tryCompare(win, "active", true)
            waitForRendering(win.contentItem)
        }
        function cleanup() {
            Theme.dark_mode = false
            UiText.english = false
        }

        function find(name) { return findChild(win.contentItem, name) }
        function page() { return find("AccountSettingsPage") }
        function spy(signal_name, target) {
            return createTemporaryObject(spy_component, scene, { target: target || win, signalName: signal_name })
        }
        function shown_rows() {
            return scene.all_rows.filter(name => find(name) !== null)
        }
        function button(row) { return findChild(find(row), "button") }
        function record_rows(list) {
            const rows = []
            for (let i = 0; i < list.children.length; ++i) {
                if (list.children[i].total_text !== undefined)
                    rows.push(list.children[i])
            }
            return rows
        }

        function test_rows_of_each_state_data() {
            const signed_out_usage = ["SignedOutCard"].concat(scene.usage_rows)
            return [
                { tag: "signed out, account", signed_in: false, page: 3, managed: true, rows: ["IdentityCard", "SignedOutCard"] },
                { tag: "signed out, usage", signed_in: false, page: 4, managed: true, rows: signed_out_usage },
                { tag: "signed in, managed", signed_in: true, page: 3, managed: true, rows: scene.account_rows },
                { tag: "signed in, own keys", signed_in: true, page: 3, managed: false,
                  rows: scene.account_rows.slice(0, 9).concat(["ServicesKeysLinkCard"]).concat(scene.account_rows.slice(9)) },
                { tag: "signed in, usage", signed_in: true, page: 4, managed: false, rows: scene.usage_rows },
            ]
        }
        function test_rows_of_each_state(data) {
            win.write_for_test("signed_in", data.signed_in)
            win.write_for_test("access_mode", data.managed ? WindowEnums.Managed : WindowEnums.PersonalKey)
            win.write_for_test("settings_page", data.page)
            compare(shown_rows(), data.rows)
            // The recharge panel and the notice join any state at the bottom, in both views.
            win.write_for_test("recharge_link", "https://pay.example/r?t=1")
            win.write_for_test("account_notice", "登录成功")
            compare(shown_rows(), data.rows.concat(["RechargeLinkPanel", "AccountNoticeGap", "AccountNoticeLine"]))
            win.write_for_test("recharge_link", "")
            win.write_for_test("account_notice", "")
            compare(shown_rows(), data.rows)
        }

        function test_rows_stack_without_gaps_at_the_margins() {
            for (const view of [3, 4]) {
                win.write_for_test("settings_page", view)
                win.write_for_test("account_notice", "正在同步账户与账单…")
                win.write_for_test("recharge_link", "https://pay.example/r")
                waitForRendering(win.contentItem)
                let y = 0
                for (const name of shown_rows()) {
                    const slot = find(name).parent
                    compare(slot.x, 28, name)
                    compare(slot.width, page().block_width, name)
                    compare(find(name).width, page().block_width, name)
                    // A row of no height takes no room.
                    if (slot.height === 0)
                        continue
                    tryCompare(slot, "y", y, 5000, name)
                    y += slot.height
                }
            }
        }

        function test_fixed_heights_data() {
            return [
                { tag: "heading", page: 3, name: "SignInMethodsHeading", height: 47.5 },
                { tag: "balance heading", page: 3, name: "BalanceHeading", height: 47.5 },
                { tag: "usage heading", page: 4, name: "UsageHeading", height: 31.5 },
                { tag: "spacer", page: 4, name: "AccountUsageSpacer", height: 16 },
                // A note stands 16 px clear of the card or the buttons above it.
                { tag: "gap above the list note", page: 4, name: "UsageListNoteGap", height: 16 },
                { tag: "empty state", page: 4, name: "UsageEmptyState", height: 108 },
                { tag: "identity with one detail line", page: 3, name: "IdentityCard", height: 80 },
                // One 18 px description line: max(18 + 23, 30) + 24, and 1 more for a divider.
                { tag: "phone card", page: 3, name: "PhoneBindingCard", height: 65 },
                { tag: "google card", page: 3, name: "GoogleLinkCard", height: 66 },
                { tag: "account id", page: 3, name: "AccountIdRow", height: 66 },
                { tag: "balance with breakdown", page: 3, name: "BalanceCard", height: 66 },
                { tag: "empty list", page: 4, name: "UsageRecordList", height: 0 },
            ]
        }
        function test_fixed_heights(data) {
            win.write_for_test("settings_page", data.page)
            win.write_for_test("account_detail_text", "ada@example.com")
            compare(find(data.name).parent.height, data.height)
        }

        function test_rows_grow_with_their_description_data() {
            return [
                { tag: "sign-in invitation", signed_in: false, page: 3, name: "SignedOutCard", divider: 0 },
                { tag: "service mode", signed_in: true, page: 3, name: "ServiceModeSection", divider: 1 },
                { tag: "usage link", signed_in: true, page: 3, name: "UsageLinkCard", divider: 1 },
                { tag: "sign out", signed_in: true, page: 3, name: "SignOutBlock", divider: 0 },
                { tag: "usage web page", signed_in: false, page: 4, name: "UsageWebPageRow", divider: 0 },
            ]
        }
        function test_rows_grow_with_their_description(data) {
            win.write_for_test("signed_in", data.signed_in)
            win.write_for_test("settings_page", data.page)
            for (const width of [1000, 560]) {
                win.width = width
                const row = find(data.name)
                const description = findChild(row, "description")
                tryCompare(description, "width", row.width - button(data.name).width - 16)
                compare(row.height, Math.max(description.preferred_height + 23, 30) + 24 + data.divider, width)
                compare(description.height, description.preferred_height)
                compare(button(data.name).y, (row.height - data.divider - 30) / 2)
                compare(button(data.name).x, row.width - button(data.name).width)
            }
        }

        // A row's line keeps the border's colour but is drawn blended: the software renderer
        // repaints the dialog's card where the window beneath it changes, and an opaque line on
        // the card would not be drawn again there.
        function test_row_lines_are_drawn_blended_data() {
            return [
                { tag: "Google light", name: "GoogleLinkCard", dark: false },
                { tag: "Google dark", name: "GoogleLinkCard", dark: true },
                { tag: "service mode light", name: "ServiceModeSection", dark: false },
                { tag: "service mode dark", name: "ServiceModeSection", dark: true },
            ]
        }
        function test_row_lines_are_drawn_blended(data) {
            Theme.dark_mode = data.dark
            win.write_for_test("signed_in", true)
            win.write_for_test("settings_page", 3)
            const line = findChild(find(data.name), "divider")
            verify(line)
            verify(line.visible)
            verify(line.color.a < 1, "the line is opaque")
            verify(line.color.a > 0.99, "the line is paler than the border")
            fuzzyCompare(line.color.r, Theme.border.r, 0.002)
            fuzzyCompare(line.color.g, Theme.border.g, 0.002)
            fuzzyCompare(line.color.b, Theme.border.b, 0.002)
        }

        function test_texts_that_empty_shrink_their_rows() {
            win.write_for_test("account_id", "")
            compare(find("AccountIdRow").height, 55)
            verify(!findChild(find("AccountIdRow"), "description").visible)
            win.write_for_test("balance_breakdown_text", "")
            compare(find("BalanceCard").height, 55)
            compare(findChild(find("BalanceCard"), "top_up_button").y, 12)
            win.write_for_test("account_detail_text", "")
            compare(find("IdentityCard").height, 80)
            compare(findChild(find("IdentityCard"), "name_line").text, "Ada")
        }

        function test_a_narrow_page_wraps_and_grows_rows() {
            UiText.english = true
            const row = find("ServiceModeSection")
            const before = row.height
            win.width = 560
            tryVerify(() => row.height > before)
            tryCompare(find("AccountInfoHeading").parent, "y", row.parent.y + row.parent.height + find("UsageLinkCard").height)
        }

        function test_identity_card_texts() {
            const name = findChild(find("IdentityCard"), "name_line")
            compare(name.text, "Ada")
            win.write_for_test("signed_in", false)
            compare(name.text, "尚未登录")
            UiText.english = true
            compare(name.text, "Not signed in")
            compare(findChild(find("SignedOutCard"), "title").text, "Sign in to Vokari")
            compare(button("SignedOutCard").text, "Sign in")
        }

        function test_each_busy_flag_disables_the_sign_in_controls_data() {
            return [{ tag: "google sign-in", flag: "google_sign_in_pending" },
                    { tag: "google link", flag: "google_bind_pending" },
                    { tag: "phone", flag: "phone_login_busy" }]
        }
        function test_each_busy_flag_disables_the_sign_in_controls(data) {
            win.write_for_test("recharge_link", "https://pay.example/r")
            const controls = () => [button("GoogleLinkCard"), button("PhoneBindingCard"), button("SignOutBlock"),
                                    button("ServiceModeSection"), findChild(find("BalanceCard"), "top_up_button"),
                                    findChild(find("RechargeLinkPanel"), "reopen_button")]
            for (const c of controls())
                compare(c.enabled, true, c.objectName)
            win.write_for_test(data.flag, true)
            for (const c of controls()) {
                compare(c.enabled, false, c.objectName)
                compare(c.opacity, 0.45)
            }
            verify(findChild(find("RechargeLinkPanel"), "copy_link_button").enabled)
            const bind = spy("google_bind_requested", win.account_controller)
            find("GoogleLinkCard").activate()
            compare(bind.count, 0)
            win.write_for_test("signed_in", false)
            compare(button("SignedOutCard").enabled, false)
            const options = spy("sign_in_options_requested", win.account_controller)
            find("SignedOutCard").activate()
            compare(options.count, 0)
            win.write_for_test(data.flag, false)
            compare(button("SignedOutCard").enabled, true)
        }

        // One look for the actions of the account list: bordered. The top-up is the page's one main
        // action, and a linked method's disabled "已绑定" is a state, not an action.
        function test_the_row_actions_share_one_look() {
            win.write_for_test("signed_in", true)
            win.write_for_test("access_mode", WindowEnums.PersonalKey)
            win.write_for_test("settings_page", 3)
            waitForRendering(win.contentItem)
            for (const row of ["GoogleLinkCard", "PhoneBindingCard", "ServiceModeSection", "UsageLinkCard",
                               "ServicesKeysLinkCard", "AccountIdRow", "SignOutBlock"])
                compare(button(row).kind, "secondary", row)
            compare(findChild(find("BalanceCard"), "top_up_button").kind, "primary")
        }

        function test_linked_methods_data() {
            return [{ tag: "google", row: "GoogleLinkCard", flag: "google_bound", linked: "已绑定，可使用 Google 登录此账号" },
                    { tag: "phone", row: "PhoneBindingCard", flag: "phone_bound", linked: "已绑定，可使用手机号登录此账号" }]
        }
        function test_linked_methods(data) {
            const row = find(data.row)
            const b = button(data.row)
            compare([b.text, b.width, b.kind, b.enabled], ["绑定", 96, "secondary", true])
            const text_width = findChild(row, "title").width
            win.write_for_test(data.flag, true)
            compare([b.text, b.width, b.kind, b.enabled], ["已绑定", 76, "ghost", false])
            compare(findChild(row, "description").text, data.linked)
            compare(findChild(row, "title").width, text_width + 20)
            UiText.english = true
            compare(b.text, "Linked")
        }

        function test_service_mode_texts_and_switch_data() {
            return [
                { tag: "managed", managed: true, running: false, title: "Vokari 按量服务", button: "使用个人 API", asks: WindowEnums.PersonalKey,
                  description: "无需本机密钥，按所选模型每分钟计费，双向和多输出不加倍" },
                { tag: "own keys", managed: false, running: false, title: "个人 API 模式", button: "改用 Vokari", asks: WindowEnums.Managed,
                  description: "使用自己的服务商密钥，不扣除 Vokari 余额" },
                { tag: "translating", managed: false, running: true, title: "个人 API 模式", button: "改用 Vokari", asks: null,
                  description: "翻译进行中，请停止后再切换服务方式" },
            ]
        }
        function test_service_mode_texts_and_switch(data) {
            win.write_for_test("access_mode", data.managed ? WindowEnums.Managed : WindowEnums.PersonalKey)
            win.write_for_test("session_active", data.running)
            const row = find("ServiceModeSection")
            compare(findChild(row, "title").text, data.title)
            compare(findChild(row, "description").text, data.description)
            compare(button("ServiceModeSection").text, data.button)
            compare(button("ServiceModeSection").width, 126)
            const mode = spy("service_mode_requested", win.service_keys)
            row.activate()
            if (data.asks === null) {
                compare(mode.count, 0)
            } else {
                compare(mode.count, 1)
                compare(mode.signalArguments[0][0], data.asks)
            }
            win.write_for_test("session_active", false)
        }

        function test_switching_the_mode_adds_the_keys_card_before_the_account_heading() {
            win.write_for_test("access_mode", WindowEnums.PersonalKey)
            const keys = find("ServicesKeysLinkCard")
            verify(keys)
            tryCompare(keys.parent, "y", find("UsageLinkCard").parent.y + find("UsageLinkCard").parent.height)
            tryCompare(find("AccountInfoHeading").parent, "y", keys.parent.y + keys.parent.height)
            win.write_for_test("access_mode", WindowEnums.Managed)
            compare(find("ServicesKeysLinkCard"), null)
        }

        function test_buttons_reach_the_window_callbacks_data() {
            return [
                { tag: "link google", page: 3, row: "GoogleLinkCard", fires: "google_bind_requested" },
                { tag: "link phone", page: 3, row: "PhoneBindingCard", fires: "phone_bind_requested" },
                { tag: "copy id", page: 3, row: "AccountIdRow", fires: "copy_requested", argument: "user-42" },
                { tag: "sign out", page: 3, row: "SignOutBlock", fires: "sign_out_requested" },
                { tag: "usage web page", page: 4, row: "UsageWebPageRow", fires: "usage_page_requested" },
            ]
        }
        function test_buttons_reach_the_window_callbacks(data) {
            win.write_for_test("settings_page", data.page)
            // The account's requests are the account controller's signals, the copy the settings controller's.
            const fired = spy(data.fires, data.fires === "copy_requested" ? win.settings_controller : win.account_controller)
            find(data.row).activate()
            compare(fired.count, 1)
            if (data.argument !== undefined)
                compare(fired.signalArguments[0][0], data.argument)
        }

        // The Link button opens its card over the page with a click; once the card is closed
        // (Cancel, or Escape with the pointer moved off the button) the button is drawn at rest,
        // not in the hover tint it had under the pointer before, and hovering it again tints it.
        function test_link_button_rests_after_its_card_closes_data() {
            return [{ tag: "Cancel", escape: false, english: false },
                    { tag: "Cancel, English", escape: false, english: true },
                    { tag: "Escape", escape: true, english: false }]
        }
        function test_link_button_rests_after_its_card_closes(data) {
            win.write_for_test("english_ui", data.english)
            win.account_controller.google_bind_requested.connect(() => {
                win.write_for_test("login_method", WindowEnums.LinkGoogle)
                win.write_for_test("sign_in_dialog_open", true)
            })
            const link = button("GoogleLinkCard")
            const body = findChild(link, "body")
            const rest = Qt.color(body.color)
            mouseMove(link, link.width / 2, link.height / 2)
            tryVerify(() => link.hovered)
            verify(!Qt.colorEqual(body.color, rest), "the pointer tints it")
            mouseClick(link)
            tryVerify(() => find("SignInCancelButton") !== null)
            const cancel = findChild(find("SignInCancelButton"), "cancel_button")
            verify(cancel)
            tryVerify(() => cancel.visible && cancel.width > 0)
            mouseMove(cancel, cancel.width / 2, cancel.height / 2)
            if (data.escape)
                keyClick(Qt.Key_Escape)
            else
                mouseClick(cancel)
            tryVerify(() => !win.account.sign_in_dialog_open)
            tryVerify(() => find("SignInCancelButton") === null)
            tryVerify(() => !link.hovered)
            verify(Qt.colorEqual(body.color, rest), body.color + " vs " + rest)
            // Moved about elsewhere, it stays at rest; over it again, it is tinted.
            mouseMove(win.contentItem, 10, 10)
            verify(!link.hovered)
            mouseMove(link, link.width / 2, link.height / 2)
            tryVerify(() => link.hovered)
        }

        function test_a_real_click_reaches_the_callback() {
            const fired = spy("google_bind_requested", win.account_controller)
            mouseClick(button("GoogleLinkCard"))
            compare(fired.count, 1)
        }

        // The usage page the browser could not open: its address to copy or to open again.
        function test_the_usage_link_panel_copies_and_reopens() {
            win.write_for_test("settings_page", 4)
            compare(find("UsageLinkPanel"), null)
            const link = "https://vokari.example/account/usage"
            win.write_for_test("usage_page_link", link)
            const panel = find("UsageLinkPanel")
            verify(panel !== null)
            compare(findChild(panel, "link_field").text, link)
            const copy = spy("copy_requested", win.settings_controller)
            const reopen = spy("page_link_reopen_requested", win.account_controller)
            findChild(panel, "copy_link_button").activate()
            findChild(panel, "reopen_button").activate()
            compare(copy.signalArguments[0][0], link)
            compare(reopen.signalArguments[0][0], link)
            // The account view has no usage panel.
            win.write_for_test("settings_page", 3)
            compare(find("UsageLinkPanel"), null)
            win.write_for_test("usage_page_link", "")
        }

        function test_top_up_opens_the_recharge_before_the_sync() {
            const order = []
            const recharge = () => order.push("recharge")
            const sync = () => order.push("sync")
            win.account_controller.recharge_requested.connect(recharge)
            win.account_controller.account_sync_requested.connect(sync)
            findChild(find("BalanceCard"), "top_up_button").activate()
            win.account_controller.recharge_requested.disconnect(recharge)
            win.account_controller.account_sync_requested.disconnect(sync)
            compare(order, ["recharge", "sync"])
        }

        // What a click on Top up or Open again comes to (the link under the balance, or a notice at
        // the page's foot): the page scrolls it into view for the user who clicked, and stops
        // doing so once they scroll themselves or the link shows.
        function test_the_outcome_of_a_top_up_comes_into_view_data() {
            return [
                { tag: "a failure notice", link: "", notice: "充值链接已过期，请重试", shown: "AccountNoticeLine" },
                { tag: "the link to copy", link: "https://pay.example/r?t=2", notice: "", shown: "RechargeLinkPanel" },
                { tag: "both", link: "https://pay.example/r?t=3", notice: "已重新打开浏览器", shown: "RechargeLinkPanel" },
            ]
        }
        function test_the_outcome_of_a_top_up_comes_into_view(data) {
            win.height = 640
            win.write_for_test("settings_page", 3)
            waitForRendering(win.contentItem)
            const viewport = findChild(page(), "settings_page_viewport")
            compare(viewport.contentY, 0)
            const inside = name => {
                const item = find(name)
                if (!item)
                    return false
                findChild(page(), "settings_page_column").forceLayout()
                const box = item.mapToItem(viewport, 0, 0, item.width, item.height)
                return box.y >= 0 && box.y + box.height <= viewport.height
            }
            // A notice that comes without a click leaves the page where it is.
            win.write_for_test("account_notice", "正在同步账户与账单…")
            wait(20)
            compare(viewport.contentY, 0)
            verify(!inside("AccountNoticeLine"))
            findChild(find("BalanceCard"), "top_up_button").activate()
            win.write_for_test("recharge_link", data.link)
            win.write_for_test("account_notice", data.notice)
            tryVerify(() => inside(data.shown), 5000, data.shown)
            if (data.link !== "")
                tryVerify(() => inside("RechargeLinkPanel"))
            // The reader scrolls back up: a later notice does not pull the page down again.
            mouseWheel(viewport, viewport.width / 2, viewport.height / 2, 0, 1200)
            tryVerify(() => viewport.contentY === 0)
            win.write_for_test("account_notice", "登录成功")
            wait(20)
            compare(viewport.contentY, 0)
            win.write_for_test("recharge_link", "")
            win.write_for_test("account_notice", "")
        }

        // Open again answers in the notice at the page's foot, out of sight under the link panel
        // the click came from: the page brings the notice into view, also when it says the same
        // as before, and when the page opened and the panel went.
        function test_the_notice_of_open_again_comes_into_view_data() {
            const failed = "无法打开系统浏览器；可复制链接后手动打开"
            return [
                { tag: "a new reason", before: "正在同步账户与账单…", after: failed, link_after: "https://pay.example/r?t=4" },
                { tag: "the same reason again", before: failed, after: failed, link_after: "https://pay.example/r?t=4" },
                { tag: "opened", before: failed, after: "已重新打开浏览器", link_after: "" },
            ]
        }
        function test_the_notice_of_open_again_comes_into_view(data) {
            win.height = 640
            win.write_for_test("settings_page", 3)
            waitForRendering(win.contentItem)
            const viewport = findChild(page(), "settings_page_viewport")
            const inside = name => {
                const item = find(name)
                if (!item)
                    return false
                findChild(page(), "settings_page_column").forceLayout()
                const box = item.mapToItem(viewport, 0, 0, item.width, item.height)
                return box.y >= 0 && box.y + box.height <= viewport.height
            }
            win.write_for_test("recharge_link", "https://pay.example/r?t=4")
            win.write_for_test("account_notice", data.before)
            tryVerify(() => inside("RechargeLinkPanel"))
            wait(20)
            verify(!inside("AccountNoticeLine"), "the notice starts out of view")
            findChild(find("RechargeLinkPanel"), "reopen_button").activate()
            win.write_for_test("recharge_link", data.link_after)
            win.write_for_test("account_notice", data.after)
            tryVerify(() => inside("AccountNoticeLine"), 5000)
            win.write_for_test("recharge_link", "")
            win.write_for_test("account_notice", "")
        }

        function test_view_usage_switches_the_view_and_syncs_only_when_signed_in() {
            const page_before = page()
            const synced = spy("account_sync_requested", win.account_controller)
            find("UsageLinkCard").activate()
            compare(win.settings.settings_page, 4)
            compare(win.settings.settings_visible, true)
            compare(synced.count, 1)
            verify(page() === page_before)
            compare(find("UsageHeading") !== null, true)
            // Signed out the page only switches; the call comes from the page itself.
            win.write_for_test("settings_page", 3)
            win.write_for_test("signed_in", false)
            page().open_usage_view()
            compare(win.settings.settings_page, 4)
            compare(synced.count, 1)
        }

        function test_configure_leaves_the_page() {
            win.write_for_test("access_mode", WindowEnums.PersonalKey)
            find("ServicesKeysLinkCard").activate()
            compare(win.settings.settings_page, 0)
            compare(page(), null)
            compare(win.settings.settings_visible, true)
        }

        function test_sign_in_opens_the_panel_on_its_first_step() {
            win.write_for_test("signed_in", false)
            win.write_for_test("login_method", WindowEnums.LinkPhone)
            const options = spy("sign_in_options_requested", win.account_controller)
            find("SignedOutCard").activate()
            compare(win.account.login_method, WindowEnums.AnyMethod)
            compare(win.account.sign_in_dialog_open, true)
            compare(options.count, 1)
        }

        function test_repeated_sign_in_and_sign_out_clicks_count_once_data() {
            return [{ tag: "sign out", signed_in: true, row: "SignOutBlock", fires: "sign_out_requested", on_account: true },
                    { tag: "sign in", signed_in: false, row: "SignedOutCard", fires: "sign_in_options_requested", on_account: true }]
        }
        function test_repeated_sign_in_and_sign_out_clicks_count_once(data) {
            win.write_for_test("signed_in", data.signed_in)
            const fired = spy(data.fires, data.on_account ? win.account_controller : win)
            const row = find(data.row)
            row.activate()
            row.activate()
            compare(fired.count, 1)
            // Once the quiet time is over a click counts again.
            tryCompare(findChild(row, "repeat_quiet"), "running", false, 5000)
            row.activate()
            compare(fired.count, 2)
        }

        // The page opens a link panel where it can be read, at the foot of the view the user is
        // on, also when the top of the page was in view.
        function test_a_link_panel_opens_in_view_data() {
            return [
                { tag: "recharge link, account view", view: 3, property: "recharge_link", link: "https://pay.example/r?t=2", panel: "RechargeLinkPanel" },
                { tag: "recharge link, usage view", view: 4, property: "recharge_link", link: "https://pay.example/r?t=2", panel: "RechargeLinkPanel" },
                { tag: "usage page link", view: 4, property: "usage_page_link", link: "https://vokari.example/usage", panel: "UsageLinkPanel" },
            ]
        }
        function test_a_link_panel_opens_in_view(data) {
            win.height = 560
            win.write_for_test("signed_in", true)
            win.write_for_test("settings_page", data.view)
            waitForRendering(win.contentItem)
            const viewport = find("settings_page_viewport")
            compare(viewport.contentY, 0)
            win.write_for_test(data.property, data.link)
            const panel = find(data.panel)
            verify(panel !== null)
            tryVerify(() => {
                const box = panel.mapToItem(viewport, 0, 0, panel.width, panel.height)
                return box.y >= 0 && box.y + box.height <= viewport.height
            }, 5000, "panel in view")
            compare(findChild(panel, "link_field").text, data.link)
        }

        // The account page opened while a link stands shows its top (the account and balance
        // the user came for); the link waits at the foot.
        function test_a_standing_link_leaves_a_new_page_at_its_top() {
            win.height = 560
            win.write_for_test("signed_in", true)
            win.write_for_test("settings_page", WindowEnums.GeneralPage)
            win.write_for_test("recharge_link", "https://pay.example/r?t=6")
            win.write_for_test("account_notice", "无法打开系统浏览器；可复制链接或重试打开")
            win.write_for_test("settings_page", WindowEnums.AccountPage)
            verify(find("RechargeLinkPanel") !== null)
            waitForRendering(win.contentItem)
            wait(50)
            compare(find("settings_page_viewport").contentY, 0)
        }

        // A failed top-up's link stays with the user across the views: the usage view shows it
        // after its own rows, under the usage page's own link when both failed.
        function test_the_recharge_link_follows_to_the_usage_view() {
            win.write_for_test("signed_in", true)
            win.write_for_test("recharge_link", "https://pay.example/r?t=5")
            win.write_for_test("account_notice", "无法打开系统浏览器；可复制链接或重试打开")
            verify(find("RechargeLinkPanel") !== null)
            win.write_for_test("settings_page", 4)
            win.write_for_test("usage_page_link", "https://vokari.example/usage")
            compare(shown_rows(), scene.usage_rows.concat(["UsageLinkPanel", "RechargeLinkPanel", "AccountNoticeGap", "AccountNoticeLine"]))
            win.write_for_test("settings_page", 3)
            verify(find("RechargeLinkPanel") !== null)
            win.write_for_test("recharge_link", "")
            compare(find("RechargeLinkPanel"), null)
        }

        function test_the_recharge_panel_copies_and_retries() {
            win.write_for_test("recharge_link", "https://pay.example/account/recharge?t=9")
            const panel = find("RechargeLinkPanel")
            const field = findChild(panel, "link_field")
            compare(field.text, "https://pay.example/account/recharge?t=9")
            compare(field.read_only, true)
            compare(field.height, 38)
            const message = findChild(panel, "link_message")
            compare(panel.height, message.height + 96)
            compare(findChild(panel, "reopen_button").x, 104)
            const copy = spy("copy_requested", win.settings_controller)
            const reopen = spy("browser_reopen_requested", win.account_controller)
            findChild(panel, "copy_link_button").activate()
            findChild(panel, "reopen_button").activate()
            compare(copy.count, 1)
            compare(copy.signalArguments[0][0], "https://pay.example/account/recharge?t=9")
            compare(reopen.count, 1)
            // A link longer than the field shows from its start, elided at its end; focused,
            // the whole of it is there to select, from its start.
            const long_link = "https://127.0.0.1:41234/account/recharge?intent=" + "rci_abcdefghijklmnop".repeat(8)
            win.write_for_test("recharge_link", long_link)
            const rest = findChild(field, "rest_text")
            verify(rest.visible)
            verify(rest.truncated)
            const input = findChild(field, "input")
            compare(input.cursorPosition, 0)
            field.focus_input()
            verify(!rest.visible)
            compare(input.text, long_link)
            verify(input.positionToRectangle(0).x >= -0.5)
            win.write_for_test("recharge_link", "")
            compare(find("RechargeLinkPanel"), null)
        }

        // The panel of a page the browser could not open stands at the column's foot: the view
        // moves to it, in both views and both languages, so the user who clicked sees it.
        function test_a_link_panel_comes_into_view_data() {
            const rows = []
            for (const windows of [false, true]) {
                const bar = windows ? ", own scroll bar" : ""
                rows.push({ tag: "recharge zh" + bar, windows: windows, page: 3, english: false, panel: "RechargeLinkPanel", set: w => w.write_for_test("recharge_link", "https://pay.example/r?t=1") },
                          { tag: "recharge en" + bar, windows: windows, page: 3, english: true, panel: "RechargeLinkPanel", set: w => w.write_for_test("recharge_link", "https://pay.example/r?t=1") },
                          { tag: "usage page en" + bar, windows: windows, page: 4, english: true, panel: "UsageLinkPanel", set: w => w.write_for_test("usage_page_link", "https://example.test/usage") },
                          { tag: "usage page zh" + bar, windows: windows, page: 4, english: false, panel: "UsageLinkPanel", set: w => w.write_for_test("usage_page_link", "https://example.test/usage") })
            }
            return rows
        }
        function test_a_link_panel_comes_into_view(data) {
            UiText.english = data.english
            win.write_for_test("windows_platform", data.windows)
            win.height = 520
            win.write_for_test("settings_page", data.page)
            if (data.page === 4)
                history_seam.show_usage(win.history_controller, [scene.record(1), scene.record(2), scene.record(3), scene.record(4), scene.record(5)])
            waitForRendering(win.contentItem)
            const viewport = findChild(page(), "settings_page_viewport")
            compare(viewport.contentY, 0)
            verify(viewport.contentHeight > viewport.height, "the page overflows, so the panel starts out of view")
            data.set(win)
            const panel = find(data.panel)
            verify(panel)
            const box = panel.mapToItem(viewport, 0, 0, panel.width, panel.height)
            verify(box.y >= 0 && box.y + box.height <= viewport.height, data.tag + ": " + box.y + " + " + box.height)
        }

        function test_the_balance_shortfall_notice_narrows_the_lines() {
            const card = find("BalanceCard")
            const available = findChild(card, "available_line")
            compare(available.text, "可用余额 ¥12.00")
            compare(available.width, card.width - 112)
            compare(findChild(card, "insufficient_notice"), null)
            win.write_for_test("balance_insufficient", true)
            const notice = findChild(card, "insufficient_notice")
            compare(notice.text, "余额不足")
            compare(notice.parent.x, card.width - 234)
            compare(available.width, card.width - 250)
            Theme.dark_mode = true
            compare(notice.color, Qt.color("#F06363"))
        }

        function test_usage_records_replace_the_empty_state() {
            win.write_for_test("settings_page", 4)
            verify(find("UsageEmptyState"))
            history_seam.show_usage(win.history_controller, [scene.record(1), scene.record(2), scene.record(3)])
            compare(find("UsageEmptyState"), null)
            const list = find("UsageRecordList")
            const spacer = find("AccountUsageSpacer").parent
            tryVerify(() => list.parent.y === spacer.y + 16 && spacer.y > 0)
            const rows = record_rows(list)
            compare(rows.length, 3)
            compare(list.height, 3 * 88 + 2 * 10)
            tryCompare(rows[1], "y", 98)
            compare(findChild(rows[0], "total_text").text, "1 Token")
            compare(findChild(rows[0], "time_text").text, "2026-12-19 07:00:01 · 我说")
            compare(findChild(rows[0], "summary_text").text, "千问 · 1.00 分钟 · 服务商已确认")
            history_seam.show_usage(win.history_controller, [])
            verify(find("UsageEmptyState"))
            tryCompare(find("UsageRecordList"), "height", 0)
        }

        // A status too long for the line beside the button goes on under it, inside the card's
        // own 88 px; only what does not fit two lines is cut.
        function test_a_long_summary_wraps_inside_the_card_data() {
            return [
                { tag: "two lines", summary: "Qwen · 1.00 minutes · Partial usage; final confirmation unavailable", cut: false },
                { tag: "more than two", summary: "Qwen · 1.00 minutes · Partial usage; final confirmation unavailable · ".repeat(4), cut: true },
            ]
        }
        function test_a_long_summary_wraps_inside_the_card(data) {
            win.write_for_test("settings_page", 4)
            const record = scene.record(1)
            record.summary_text = data.summary
            history_seam.show_usage(win.history_controller, [record])
            const row = record_rows(find("UsageRecordList"))[0]
            const summary = findChild(row, "summary_text")
            const paragraph = findChild(summary, "paragraph")
            // A window narrow enough that the text cannot stand on one line.
            for (let width = 1000; width > 600 && summary.preferred_width <= summary.width; width -= 40)
                win.width = width
            verify(summary.preferred_width > summary.width, "the summary overflows one line")
            compare(row.height, 88)
            compare(paragraph.truncated, data.cut)
            compare(paragraph.lineCount, 2)
            verify(summary.y + paragraph.contentHeight <= row.height - 1, "inside the card")
            // The button keeps its place beside the first line.
            const button = findChild(row, "details_button")
            verify(summary.x + summary.width <= button.x)
        }

        function test_a_record_expands_and_a_new_model_collapses_it() {
            win.write_for_test("settings_page", 4)
            history_seam.show_usage(win.history_controller, [scene.record(1), scene.record(2)])
            const list = find("UsageRecordList")
            let rows = record_rows(list)
            const details = findChild(rows[0], "details_button")
            compare(details.text, "Token 明细")
            verify(!findChild(rows[0], "detail_text").visible)
            details.activate()
            const block = findChild(rows[0], "detail_text")
            verify(block.visible)
            // Three lines of 18 px.
            compare(block.height, 54)
            compare(rows[0].height, 102 + 54)
            compare(details.text, "收起明细")
            tryCompare(rows[1], "y", 102 + 54 + 10)
            UiText.english = true
            compare(details.text, "Hide details")
            // A refresh that brings other records keeps the cards of those it keeps, each collapsed.
            const repeater = findChild(list, "usage_rows")
            const first_card = repeater.itemAt(0)
            const second_card = repeater.itemAt(1)
            history_seam.show_usage(win.history_controller, [scene.record(3), scene.record(1), scene.record(2)])
            rows = record_rows(list)
            compare(rows.length, 3)
            compare(rows[0].expanded, false)
            compare(rows[0].height, 88)
            compare(repeater.itemAt(1), first_card)
            compare(repeater.itemAt(2), second_card)
            compare(first_card.expanded, false)
            compare(first_card.height, 88)
            compare(first_card.total_text, "1 Token")
            compare(repeater.itemAt(0).total_text, "3 Token")
        }

        // A card keeps its details open only while its list stands: the list made anew, on the tab
        // shown again or the settings window opened again, shows every card collapsed.
        function test_an_open_card_closes_with_its_list_data() {
            return [
                { tag: "the account tab and back", away: () => win.write_for_test("settings_page", WindowEnums.AccountPage) },
                { tag: "another page and back", away: () => win.write_for_test("settings_page", WindowEnums.ServicePage) },
                { tag: "the settings window closed and opened", away: () => win.write_for_test("settings_visible", false),
                  back: () => win.write_for_test("settings_visible", true) },
            ]
        }
        function test_an_open_card_closes_with_its_list(data) {
            win.write_for_test("settings_page", WindowEnums.ApiUsagePage)
            history_seam.show_usage(win.history_controller, [scene.record(1), scene.record(2)])
            let rows = record_rows(find("UsageRecordList"))
            findChild(rows[1], "details_button").activate()
            verify(rows[1].expanded)
            data.away()
            tryVerify(() => find("UsageRecordList") === null)
            if (data.back)
                data.back()
            win.write_for_test("settings_page", WindowEnums.ApiUsagePage)
            tryVerify(() => find("UsageRecordList") !== null)
            rows = record_rows(find("UsageRecordList"))
            compare(rows.length, 2)
            for (const row of rows) {
                compare(row.expanded, false)
                compare(row.height, 88)
            }
            // One click opens it again.
            const details = findChild(rows[1], "details_button")
            compare(details.text, "Token 明细")
            mouseClick(details)
            verify(rows[1].expanded)
            compare(details.text, "收起明细")
        }

        function test_usage_view_texts_follow_the_language() {
            win.write_for_test("settings_page", 4)
            compare(findChild(find("UsageHeading"), "title").text, "自带 API · Token 用量")
            UiText.english = true
            compare(findChild(find("UsageHeading"), "title").text, "Personal API · Token usage")
            compare(findChild(find("UsageEmptyState"), "empty_title").text, "No personal API usage yet")
            compare(button("UsageWebPageRow").text, "Open usage page")
            compare(button("UsageWebPageRow").width, 128)
            compare(find("UsageListNote").text,
                    "Up to 100 recent records. Expand for input, output and audio / text Tokens; breakdowns are not added to totals again.")
        }

        function test_the_windows_bar_comes_with_content_taller_than_the_page() {
            win.write_for_test("windows_platform", true)
            win.write_for_test("signed_in", false)
            const frame = find("account_page_frame")
            const bar = findChild(frame, "settings_page_scroll_bar")
            // Signed out, the two rows fit.
            tryCompare(frame, "content_overflows", false)
            compare(bar.active, false)
            win.write_for_test("signed_in", true)
            tryCompare(frame, "content_overflows", true)
            tryCompare(bar, "active", true)
            compare(bar.x, frame.page_width - 15)
            compare(findChild(frame, "standard_vertical_bar").visible, false)
        }

        function test_service_text_is_plain() {
            win.write_for_test("account_name", "<b>Ada</b>")
            win.write_for_test("account_notice", "<i>登录成功</i>")
            const name = findChild(findChild(find("IdentityCard"), "name_line"), "paragraph")
            compare(name.textFormat, Text.PlainText)
            compare(name.text, "<b>Ada</b>")
            compare(findChild(find("AccountNoticeLine"), "paragraph").textFormat, Text.PlainText)
        }
    }
}
