import QtQuick
import Vokari.Ui

// The account page of the settings window, in two views: the account (who is signed in, the
// sign-in methods, the balance, the service mode and the account information) and the API usage
// (the personal keys' Token records and the way to the managed service's usage page). Each row
// exists only while its condition holds and is made afresh each time; the page shows what it is
// given and asks for everything through its signals, which the settings window answers.
Item {
    id: root

    property bool signed_in: false
    property bool usage_view: false
    // A browser sign-in, a Google link or a phone step runs.
    property bool sign_in_busy: false
    property string account_name: ""
    property string account_detail_text: ""
    property string account_id: ""
    property bool google_bound: false
    property bool phone_bound: false
    property int access_mode: WindowEnums.Managed
    readonly property bool managed_service: access_mode === WindowEnums.Managed
    property bool translation_running: false
    property bool balance_insufficient: false
    property string recharge_link: ""
    property string usage_page_link: ""
    // The three application texts, already in the interface language.
    property string account_notice: ""
    property string balance_breakdown_text: ""
    property string available_balance_text: ""
    // Rows of four texts: total_text, detail_text, time_text, summary_text.
    property UsageListModel usage_records: null

    // A second click on sign-in or sign-out within this time is dropped.
    readonly property int repeat_quiet_ms: 800
    readonly property bool account_view: signed_in && !usage_view
    readonly property int usage_record_count: usage_records ? usage_records.count : 0

    signal sign_in()
    signal bind_google()
    signal bind_phone()
    signal copy_text(string text)
    signal sign_out()
    signal set_service_mode(int access)
    signal recharge()
    signal retry_open_link()
    signal reopen_page_link(string link)
    signal open_service_settings()
    signal open_usage_view()
    signal open_usage_web_page()

    objectName: "AccountSettingsPage"
    // Set once the page and its first rows are made.
    property bool opened: false
    Component.onCompleted: {
        // Through a local: Qt 6.4's qmllint takes a direct Qt.callLater(...) for a property.
        const call_later = Qt.callLater
        call_later(() => root.opened = true)
    }
    // The frame's column width, for the tests and the rows.
    readonly property real block_width: frame.block_width

    // What comes of a click on Top up or Open again (the recharge link to copy, the notice under
    // it, both at the page's foot): the page scrolls it into view for the user who clicked, until
    // they scroll the page themselves.
    property bool outcome_awaited: false
    // Open again answers only in the notice: the link panel it was clicked in is in view already.
    property bool notice_awaited: false
    property bool revealing: false
    function await_outcome(notice_only) {
        outcome_awaited = true
        notice_awaited = notice_only === true
        reveal_later.restart()
    }
    function reveal_outcome() {
        if (!outcome_awaited)
            return
        revealing = true
        const panel = notice_awaited ? null : recharge_link_slot.item
        const notice = account_notice_slot.item
        // The link to copy is the outcome of Top up itself: once it shows (with the notice under
        // it, where both fit), a later notice does not move the page again.
        if (panel) {
            if (notice)
                frame.reveal(notice)
            frame.reveal(panel)
            outcome_awaited = false
        } else if (notice) {
            frame.reveal(notice)
        }
        revealing = false
    }
    onAccount_noticeChanged: if (outcome_awaited) reveal_later.restart()
    onRecharge_linkChanged: if (outcome_awaited) reveal_later.restart()
    Timer {
        id: reveal_later
        interval: 0
        onTriggered: root.reveal_outcome()
    }
    Connections {
        target: frame
        function onScrolled() {
            if (!root.revealing)
                root.outcome_awaited = false
        }
    }

    SettingsPageFrame {
        id: frame
        objectName: "account_page_frame"
        anchors.fill: parent
        block_spacing: 0

        Loader {
            objectName: "identity_slot"
            x: 28
            width: frame.block_width
            active: !root.usage_view
            visible: active
            sourceComponent: AccountStatusCard {
                objectName: "IdentityCard"
                signed_in: root.signed_in
                account_name: root.account_name
                account_detail_text: root.account_detail_text
            }
        }

        Loader {
            objectName: "signed_out_slot"
            x: 28
            width: frame.block_width
            active: !root.signed_in
            visible: active
            sourceComponent: AccountActionRow {
                objectName: "SignedOutCard"
                title: UiText.pick("登录 Vokari", "Sign in to Vokari")
                description: UiText.pick("登录后查看余额、绑定登录方式和使用记录。",
                                         "Sign in to view your balance, link sign-in methods and review usage.")
                action_text: UiText.pick("登录", "Sign in")
                button_width: 84
                button_kind: "primary"
                show_divider: false
                button_enabled: !root.sign_in_busy
                repeat_quiet_ms: root.repeat_quiet_ms
                onActivated: root.sign_in()
            }
        }

        Loader {
            objectName: "sign_in_methods_slot"
            x: 28
            width: frame.block_width
            active: root.account_view
            visible: active
            sourceComponent: SettingsSection {
                objectName: "SignInMethodsHeading"
                title: UiText.pick("登录方式", "Sign-in methods")
            }
        }

        Loader {
            objectName: "google_slot"
            x: 28
            width: frame.block_width
            active: root.account_view
            visible: active
            sourceComponent: AccountActionRow {
                objectName: "GoogleLinkCard"
                title: UiText.pick("Google 账号", "Google account")
                description: root.google_bound
                             ? UiText.pick("已绑定，可使用 Google 登录此账号", "Linked. Use Google to sign in to this account.")
                             : UiText.pick("绑定尚未关联其他 Vokari 账号的 Google 账号",
                                           "Link a Google account not associated with another Vokari account.")
                action_text: root.google_bound ? UiText.pick("已绑定", "Linked") : UiText.pick("绑定", "Link")
                button_width: root.google_bound ? 76 : 96
                button_kind: root.google_bound ? "ghost" : "secondary"
                button_enabled: !root.google_bound && !root.sign_in_busy
                centre_above_divider: false
                onActivated: root.bind_google()
            }
        }

        Loader {
            objectName: "phone_slot"
            x: 28
            width: frame.block_width
            active: root.account_view
            visible: active
            sourceComponent: AccountActionRow {
                objectName: "PhoneBindingCard"
                title: UiText.pick("手机号码", "Phone number")
                description: root.phone_bound
                             ? UiText.pick("已绑定，可使用手机号登录此账号", "Linked. Use your phone to sign in to this account.")
                             : UiText.pick("绑定尚未注册的手机号，账号余额保持不变",
                                           "Link a phone number that is not registered yet; your balance stays the same.")
                action_text: root.phone_bound ? UiText.pick("已绑定", "Linked") : UiText.pick("绑定", "Link")
                button_width: root.phone_bound ? 76 : 96
                button_kind: root.phone_bound ? "ghost" : "secondary"
                button_enabled: !root.phone_bound && !root.sign_in_busy
                show_divider: false
                onActivated: root.bind_phone()
            }
        }

        Loader {
            objectName: "balance_heading_slot"
            x: 28
            width: frame.block_width
            active: root.account_view
            visible: active
            sourceComponent: SettingsSection {
                objectName: "BalanceHeading"
                title: UiText.pick("余额", "Balance")
            }
        }

        Loader {
            objectName: "balance_slot"
            x: 28
            width: frame.block_width
            active: root.account_view
            visible: active
            sourceComponent: BalanceCard {
                objectName: "BalanceCard"
                available_text: root.available_balance_text
                breakdown_text: root.balance_breakdown_text
                insufficient: root.balance_insufficient
                busy: root.sign_in_busy
                onTop_up: {
                    root.await_outcome()
                    root.recharge()
                }
            }
        }

        Loader {
            objectName: "service_mode_heading_slot"
            x: 28
            width: frame.block_width
            active: root.account_view
            visible: active
            sourceComponent: SettingsSection {
                objectName: "ServiceModeHeading"
                title: UiText.pick("服务方式", "Service mode")
            }
        }

        Loader {
            objectName: "service_mode_slot"
            x: 28
            width: frame.block_width
            active: root.account_view
            visible: active
            sourceComponent: AccountActionRow {
                objectName: "ServiceModeSection"
                title: root.managed_service ? UiText.pick("Vokari 按量服务", "Vokari pay-as-you-go")
                                            : UiText.pick("个人 API 模式", "Personal API mode")
                description: root.translation_running
                             ? UiText.pick("翻译进行中，请停止后再切换服务方式", "Stop translation before changing the service mode.")
                             : root.managed_service
                               ? UiText.pick("无需本机密钥，按所选模型每分钟计费，双向和多输出不加倍",
                                             "No local key required. Pay the selected model’s per-minute rate, shared across directions and outputs.")
                               : UiText.pick("使用自己的服务商密钥，不扣除 Vokari 余额",
                                             "Use your own provider key without spending your Vokari balance.")
                action_text: root.managed_service ? UiText.pick("使用个人 API", "Use own API") : UiText.pick("改用 Vokari", "Use Vokari")
                button_width: 126
                button_enabled: !root.sign_in_busy && !root.translation_running
                onActivated: root.set_service_mode(root.managed_service ? WindowEnums.PersonalKey : WindowEnums.Managed)
            }
        }

        Loader {
            objectName: "usage_link_slot"
            x: 28
            width: frame.block_width
            active: root.account_view
            visible: active
            sourceComponent: AccountActionRow {
                objectName: "UsageLinkCard"
                title: UiText.pick("API 用量", "API usage")
                description: UiText.pick("查看本机自带 API 的 Token 记录", "View personal API Token records from this computer")
                action_text: UiText.pick("查看用量", "View usage")
                onActivated: root.open_usage_view()
            }
        }

        Loader {
            objectName: "service_keys_slot"
            x: 28
            width: frame.block_width
            active: root.account_view && !root.managed_service
            visible: active
            sourceComponent: AccountActionRow {
                objectName: "ServicesKeysLinkCard"
                title: UiText.pick("服务与密钥", "Services & keys")
                description: UiText.pick("在翻译服务设置中管理个人 API 配置", "Manage personal API configuration in translation settings.")
                action_text: UiText.pick("去配置", "Configure")
                onActivated: root.open_service_settings()
            }
        }

        Loader {
            objectName: "account_info_heading_slot"
            x: 28
            width: frame.block_width
            active: root.account_view
            visible: active
            sourceComponent: SettingsSection {
                objectName: "AccountInfoHeading"
                title: UiText.pick("账号信息", "Account information")
            }
        }

        Loader {
            objectName: "account_id_slot"
            x: 28
            width: frame.block_width
            active: root.account_view
            visible: active
            sourceComponent: AccountActionRow {
                objectName: "AccountIdRow"
                title: UiText.pick("账号 ID", "Account ID")
                description: root.account_id
                action_text: UiText.pick("复制", "Copy")
                action_icon: "copy"
                button_width: 76
                onActivated: root.copy_text(root.account_id)
            }
        }

        Loader {
            objectName: "sign_out_slot"
            x: 28
            width: frame.block_width
            active: root.account_view
            visible: active
            sourceComponent: AccountActionRow {
                objectName: "SignOutBlock"
                title: UiText.pick("退出此账号", "Sign out of this account")
                description: UiText.pick("仅在这台电脑上退出，不会删除账号余额和本机保存的历史记录。",
                                         "Signs out on this computer only; your balance and the history saved here are kept.")
                action_text: UiText.pick("退出登录", "Sign out")
                button_enabled: !root.sign_in_busy
                show_divider: false
                repeat_quiet_ms: root.repeat_quiet_ms
                onActivated: root.sign_out()
            }
        }

        Loader {
            objectName: "usage_heading_slot"
            x: 28
            width: frame.block_width
            active: root.usage_view
            visible: active
            sourceComponent: SettingsSection {
                objectName: "UsageHeading"
                compact: true
                title: UiText.pick("自带 API · Token 用量", "Personal API · Token usage")
            }
        }

        Loader {
            objectName: "usage_note_slot"
            x: 28
            width: frame.block_width
            active: root.usage_view
            visible: active
            sourceComponent: ParagraphText {
                objectName: "UsageNote"
                height: preferred_height
                text: UiText.pick("仅保存这台电脑的 API 调用记录，费用由模型服务商收取。每次会话按模型及我说／我听分别汇总，重连不重复显示。",
                                  "API usage from this computer only, billed by your provider. Each session is grouped by model and Speak / Listen, with reconnects combined.")
                font_size: 12
                color: Theme.text_muted
                wrap: Text.Wrap
            }
        }

        Loader {
            objectName: "usage_spacer_slot"
            x: 28
            width: frame.block_width
            active: root.usage_view
            visible: active
            sourceComponent: Item {
                objectName: "AccountUsageSpacer"
                height: 16
                implicitHeight: 16
            }
        }

        Loader {
            objectName: "usage_empty_slot"
            x: 28
            width: frame.block_width
            active: root.usage_view && root.usage_record_count === 0
            visible: active
            sourceComponent: UsageEmptyState {
                objectName: "UsageEmptyState"
            }
        }

        Loader {
            objectName: "usage_list_slot"
            x: 28
            width: frame.block_width
            active: root.usage_view
            visible: active
            sourceComponent: UsageRecordList {
                objectName: "UsageRecordList"
                records: root.usage_records
            }
        }

        // The note keeps the page's gap from the list (or the empty state) above it.
        Loader {
            objectName: "usage_list_note_gap_slot"
            x: 28
            width: frame.block_width
            active: root.usage_view
            visible: active
            sourceComponent: Item {
                objectName: "UsageListNoteGap"
                height: 16
                implicitHeight: 16
            }
        }

        Loader {
            objectName: "usage_list_note_slot"
            x: 28
            width: frame.block_width
            active: root.usage_view
            visible: active
            sourceComponent: ParagraphText {
                objectName: "UsageListNote"
                height: preferred_height
                text: UiText.pick("最多显示最近 100 条记录。展开查看输入、输出及音频／文本 Token；不将分类明细与总量重复相加。",
                                  "Up to 100 recent records. Expand for input, output and audio / text Tokens; breakdowns are not added to totals again.")
                font_size: 12
                color: Theme.text_muted
                wrap: Text.Wrap
            }
        }

        Loader {
            objectName: "managed_usage_heading_slot"
            x: 28
            width: frame.block_width
            active: root.usage_view
            visible: active
            sourceComponent: SettingsSection {
                objectName: "ManagedUsageHeading"
                title: UiText.pick("托管服务用量", "Managed service usage")
            }
        }

        Loader {
            objectName: "managed_usage_slot"
            x: 28
            width: frame.block_width
            active: root.usage_view
            visible: active
            sourceComponent: AccountActionRow {
                objectName: "UsageWebPageRow"
                title: UiText.pick("在官网查看用量与账单", "View usage and billing online")
                description: UiText.pick("按分钟计费的会话、模型、开始与结束时间及扣费明细统一在官网查询。",
                                         "Find per-minute session charges, models, start and end times on the website.")
                action_text: UiText.pick("打开用量网页", "Open usage page")
                button_width: 128
                button_kind: "primary"
                show_divider: false
                onActivated: root.open_usage_web_page()
            }
        }

        Loader {
            objectName: "usage_link_slot"
            x: 28
            width: frame.block_width
            active: root.usage_view && root.usage_page_link !== ""
            visible: active
            onLoaded: frame.show_whole(item)
            sourceComponent: BrowserLinkPanel {
                objectName: "UsageLinkPanel"
                link: root.usage_page_link
                link_label: UiText.pick("用量网页链接", "Usage page link")
                onCopy_link: link => root.copy_text(link)
                onReopen_browser: root.reopen_page_link(root.usage_page_link)
            }
        }

        // The recharge link to copy, on both views, just above the notice that says why it
        // shows: whichever view "Top up" or "Open again" was used from, the page brings it into
        // view.
        Loader {
            id: recharge_link_slot
            objectName: "recharge_link_slot"
            x: 28
            width: frame.block_width
            active: root.recharge_link !== ""
            visible: active
            // A link that comes while the page is open is brought into view with the notice
            // under it (after a click the page's own reveal does it, and stops once the user
            // scrolls); one that stands when the page opens leaves the page at its top, where the
            // balance is.
            onLoaded: {
                if (root.outcome_awaited || !root.opened)
                    return
                if (account_notice_slot.item)
                    frame.show_whole(account_notice_slot.item)
                frame.show_whole(item)
            }
            sourceComponent: BrowserLinkPanel {
                objectName: "RechargeLinkPanel"
                link: root.recharge_link
                message: UiText.pick("无法打开系统浏览器。可复制以下充值链接并在浏览器中打开：",
                                     "The system browser could not be opened. Copy this recharge link and open it in a browser:")
                link_label: UiText.pick("充值链接", "Recharge link")
                busy: root.sign_in_busy
                onCopy_link: link => root.copy_text(link)
                onReopen_browser: {
                    root.await_outcome(true)
                    root.retry_open_link()
                }
            }
        }

        // The notice line stands clear of the buttons or the card that ends the tab above it.
        Loader {
            objectName: "account_notice_gap_slot"
            x: 28
            width: frame.block_width
            active: root.account_notice !== ""
            visible: active
            sourceComponent: Item {
                objectName: "AccountNoticeGap"
                height: 16
                implicitHeight: 16
            }
        }

        Loader {
            id: account_notice_slot
            objectName: "account_notice_slot"
            x: 28
            width: frame.block_width
            active: root.account_notice !== ""
            visible: active
            sourceComponent: ParagraphText {
                objectName: "AccountNoticeLine"
                height: preferred_height
                text: RuntimeTextBridge.translate(root.account_notice, RuntimeTextBridge.revision)
                font_size: 12
                color: Theme.text_muted
                wrap: Text.Wrap
            }
        }
    }
}
