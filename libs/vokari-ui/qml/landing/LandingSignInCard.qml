import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The landing's sign-in card: Google through the system browser, or a phone number and an SMS
// code. It holds no state: everything follows the window's flags and texts at once.
Item {
    id: card
    objectName: "LandingSignInCard"

    property var page: null
    // The sign-in state the phone and code fields show and write; null before a host hands it in.
    required property AccountState account

    readonly property bool english: page.english_ui
    readonly property bool google_button_enabled: page.google_sign_in_available && !page.sign_in_busy
    readonly property bool phone_sign_in_enabled: page.sms_sign_in_available && !page.sign_in_busy
    readonly property bool send_code_enabled: page.sms_sign_in_available && !page.sign_in_busy && page.sms_cooldown <= 0
    readonly property string google_button_label: english ? "Continue with Google" : "使用 Google 账号继续"
    readonly property string send_code_label: page.sms_cooldown > 0
        ? page.sms_cooldown + (english ? "s to resend" : "秒后重发")
        : (english ? "Send code" : "获取验证码")
    readonly property real send_code_width: page.sms_cooldown > 0 ? 120 : (english ? 94 : 96)
    readonly property real send_code_x: card_width - send_code_width
    readonly property string sign_in_label: page.phone_login_busy ? (english ? "Verifying…" : "正在验证…")
                                                                  : (english ? "Sign in" : "登录")
    readonly property string cancel_label: english ? "Cancel sign-in" : "取消登录"
    readonly property real cancel_height: page.google_sign_in_pending || page.phone_login_busy ? 44 : 0
    // After a sign-out whose stored copy the data folder kept, the way to clear it again stands
    // under the line that says so.
    readonly property real clear_left_height: page.sign_in_left_on_disk && cancel_height === 0 ? 44 : 0
    // While the browser could not open the Google page, the link panel says so: the notice that
    // waits for the browser would contradict it.
    readonly property string message_text: page.phone_login_message_text !== "" ? page.phone_login_message_text
                                           : unopened_page !== "" ? ""
                                                                   : page.account_notice_text
    // A refused code or number reads as an error; anything else (progress, a sent code, "signed
    // out") is a status, in the card's secondary text and not in a link's blue.
    readonly property bool message_failed: page.phone_login_message_text !== "" && page.phone_login_failed

    readonly property real card_width: Math.min(page.sign_in_column_width - page.hero_base_x - 1, 400)
    readonly property real card_x: (page.sign_in_column_width - page.hero_base_x - 1 - card_width) * 0.5 + page.hero_base_x + 1
    readonly property real carrier_y: google_note.height + 498.4
    readonly property real message_height: message_text === "" ? 0 : message.implicitHeight
    // The settings of an earlier run were set aside: said before the sign-in leads to the setup.
    // A choice made here that could not be saved (the language) is said too, until a save lands:
    // the session line that says it elsewhere is not on the landing.
    readonly property string settings_notice_text: [page.settings_save_notice_text, page.settings_file_notice_text]
        .filter(t => t !== "").map(t => RuntimeTextBridge.translate(t, RuntimeTextBridge.revision)).join("\n")
    readonly property real settings_notice_height: settings_notice_text === "" ? 0 : settings_notice.implicitHeight + 12
    // The Google page that the browser could not open, to copy or to open again while the sign-in waits.
    readonly property string unopened_page: page.google_sign_in_pending ? page.google_page_link : ""
    readonly property real link_height: unopened_page !== "" ? link_panel.implicitHeight : 0
    readonly property real card_content_height: carrier_y + carrier_note.height + 24 + settings_notice_height
                                                + (message_text !== "" ? message_height + 12 : 0) + link_height
                                                + (cancel_height > 0 ? cancel_height + 8 : 0)
                                                + (clear_left_height > 0 ? clear_left_height + 8 : 0)
    readonly property real card_natural_height: card_content_height + 17 + footer_text.height
    // The card keeps its size in a window too low for it and scrolls instead: shrunk, its 12 px
    // notes fell to 9 px beside the Google link panel on a 1280 × 720 screen.
    readonly property real card_scale: 1
    readonly property bool card_scrolls: card_natural_height > page.hero_available_height
    readonly property real card_y: Math.max(page.hero_available_height - card_natural_height, 0) * 0.5

    // The fields show the window's values and write every change back, so both sides stay one.
    readonly property alias country_code_field: country_code_field
    readonly property alias phone_number_field: phone_number_field
    readonly property alias code_field: code_field
    readonly property alias transform_item: transform_item

    width: page.sign_in_column_width
    height: page.hero_available_height

    // Brings the control the keyboard moved to into the scrolled card's view.
    function reveal(item) {
        if (!card_scrolls || !item)
            return
        let inside = false
        for (let it = item; it; it = it.parent) {
            if (it === transform_item) {
                inside = true
                break
            }
        }
        if (!inside)
            return
        const top = item.mapToItem(transform_item, 0, 0).y + card.card_y
        const bottom = top + item.height
        const most = card_view.contentHeight - card_view.height
        if (top - 12 < card_view.contentY)
            card_view.contentY = Math.max(top - 12, 0)
        else if (bottom + 12 > card_view.contentY + card_view.height)
            card_view.contentY = Math.min(bottom + 12 - card_view.height, most)
    }

    Connections {
        target: card.Window.window
        function onActiveFocusItemChanged() { card.reveal(card.Window.activeFocusItem) }
    }
    // The code is typed next: the focus leaves the send button, which the cooldown disables.
    Connections {
        target: card.account
        function onPhone_login_stepChanged() {
            if (card.account.phone_login_step === WindowEnums.CodeSent)
                code_field.input.forceActiveFocus(Qt.OtherFocusReason)
        }
    }

    Flickable {
        id: card_view
        objectName: "card_view"
        width: card.width
        height: card.height
        contentWidth: width
        contentHeight: Math.max(height, card.card_natural_height + card.card_y)
        interactive: card.card_scrolls
        clip: card.card_scrolls
        boundsBehavior: Flickable.StopAtBounds
        // A card that grew shorter (the link panel gone) stays within its bounds.
        onContentHeightChanged: contentY = Math.max(0, Math.min(contentY, contentHeight - height))
        WheelStep { view: card_view }

        Item {
            id: transform_item
            objectName: "card_transform"
            x: card.card_x
            y: card.card_y
            width: card.card_width
            height: card.card_natural_height

            LandingText {
                objectName: "card_caption"
                width: card.card_width
                height: implicitHeight
                text: card.english ? "YOUR NEXT CONVERSATION" : "你的下一场对话"
                font_family: "Consolas"
                font_size: 12
                color: Theme.landing_text_secondary
                letter_spacing: 2
                line_height: 18
            }
            LandingText {
                objectName: "card_heading"
                y: 30
                width: card.card_width
                height: implicitHeight
                text: card.english ? "Welcome to Vokari" : "欢迎使用 Vokari"
                font_size: 32
                medium: true
                letter_spacing: -0.8
                line_height: 44.8
            }
            LandingText {
                objectName: "card_subline"
                y: 82.8
                width: card.card_width
                height: implicitHeight
                text: card.english ? "Sign in. Start a conversation." : "登录，开启跨语言对话。"
                color: Theme.landing_text_secondary
            }
            LandingButton {
                objectName: "google_button"
                y: 128.4
                width: card.card_width
                height: 56
                enabled: card.google_button_enabled
                background: Theme.landing_surface
                hover_background: Theme.landing_background
                border_width: 1
                border_color: Theme.landing_input_border
                google_form: true
                label: card.google_button_label
                label_size: 16
                label_medium: true
                onClicked: if (card.google_button_enabled) card.page.sign_in_with_google()
            }
            LandingIcon {
                y: 198.4
                width: 16
                height: 16
                icon: "shield"
            }
            LandingText {
                id: google_note
                objectName: "google_note"
                x: 24
                y: 196.4
                width: card.card_width - 24
                height: implicitHeight
                text: card.english ? "Sign in securely in your system browser. Vokari never receives your Google password."
                                   : "将在系统浏览器中安全登录，Vokari 不获取你的 Google 密码。"
                font_size: 12
                color: Theme.landing_text_secondary
                wrap: Text.WordWrap
            }
            RowLayout {
                objectName: "phone_divider"
                y: google_note.height + 212.4
                width: card.card_width
                height: 19.2
                spacing: 16
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 19.2
                    Rectangle { y: 9; width: parent.width; height: 1; color: Theme.landing_rule }
                }
                LandingText {
                    text: card.english ? "or use your phone" : "或使用手机号"
                    font_size: 12
                    color: Theme.landing_text_secondary
                    Layout.preferredWidth: implicitWidth
                    Layout.preferredHeight: 19.2
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 19.2
                    Rectangle { y: 9; width: parent.width; height: 1; color: Theme.landing_rule }
                }
            }
            Item {
                objectName: "phone_row"
                y: google_note.height + 247.6
                width: card.card_width
                height: 78.4
                LandingText {
                    width: card.card_width
                    height: implicitHeight
                    text: card.english ? "Phone number" : "手机号"
                    font_size: 14
                    medium: true
                }
                LandingTextField {
                    id: country_code_field
                    objectName: "country_code_field"
                    source_text: card.account ? card.account.phone_country_code : ""
                    y: 30.4
                    width: 80
                    label: card.english ? "Country calling code" : "国家或地区区号"
                    editable: card.phone_sign_in_enabled
                    onEdited: if (card.account && card.account.phone_country_code !== text) card.page.window.account_controller.edit_country_code(text)
                }
                LandingTextField {
                    id: phone_number_field
                    objectName: "phone_number_field"
                    source_text: card.account ? card.account.phone_number : ""
                    x: 88
                    y: 30.4
                    width: card.card_width - 88
                    label: card.english ? "Phone number" : "手机号"
                    placeholder: card.english ? "Enter phone number" : "请输入手机号"
                    editable: card.phone_sign_in_enabled
                    onEdited: if (card.account && card.account.phone_number !== text) card.page.window.account_controller.edit_phone_number(text)
                }
            }
            Item {
                objectName: "code_row"
                y: google_note.height + 342.0
                width: card.card_width
                height: 78.4
                LandingText {
                    width: card.card_width
                    height: implicitHeight
                    text: card.english ? "Verification code" : "验证码"
                    font_size: 14
                    medium: true
                }
                LandingTextField {
                    id: code_field
                    objectName: "code_field"
                    source_text: card.account ? card.account.sms_code : ""
                    y: 30.4
                    width: card.card_width - card.send_code_width - 8
                    label: card.english ? "Verification code" : "验证码"
                    placeholder: card.english ? "6-digit code" : "6 位验证码"
                    editable: card.phone_sign_in_enabled
                    onEdited: if (card.account && card.account.sms_code !== text) card.page.window.account_controller.edit_sms_code(text)
                    onAccepted: if (card.phone_sign_in_enabled) card.page.verify_sms_code()
                }
                LandingButton {
                    objectName: "send_code_button"
                    x: card.send_code_x
                    y: 30.4
                    width: card.send_code_width
                    height: 48
                    enabled: card.send_code_enabled
                    background: Theme.landing_background
                    hover_background: Theme.landing_selected
                    border_width: 1
                    border_color: Theme.landing_rule
                    label: card.send_code_label
                    label_color: Theme.landing_text_accent
                    label_medium: true
                    onClicked: if (card.send_code_enabled) card.page.send_sms_code()
                }
            }
            LandingButton {
                objectName: "sign_in_button"
                y: google_note.height + 436.4
                width: card.card_width
                height: 50
                enabled: card.phone_sign_in_enabled
                background: Theme.accent
                hover_background: Theme.landing_brand_hover
                border_width: 1
                border_color: Theme.accent
                label: card.sign_in_label
                label_size: 16
                label_color: Theme.on_accent
                label_medium: true
                onClicked: if (card.phone_sign_in_enabled) card.page.verify_sms_code()
            }
            LandingText {
                id: carrier_note
                objectName: "carrier_note"
                y: card.carrier_y
                width: card.card_width
                height: implicitHeight
                text: card.english ? "Your carrier may charge for verification messages." : "验证码短信可能产生运营商费用"
                font_size: 12
                color: Theme.landing_text_secondary
                wrap: Text.WordWrap
            }
            LandingText {
                id: settings_notice
                objectName: "settings_file_notice"
                y: card.carrier_y + carrier_note.height + 12
                width: card.card_width
                height: implicitHeight
                visible: card.settings_notice_text !== ""
                text: card.settings_notice_text
                font_size: 14
                color: Theme.danger_text
                wrap: Text.WordWrap
            }
            LandingText {
                id: message
                objectName: "sign_in_message"
                y: card.carrier_y + carrier_note.height + 12 + card.settings_notice_height
                width: card.card_width
                height: card.message_height
                visible: card.message_text !== ""
                text: RuntimeTextBridge.translate(card.message_text, RuntimeTextBridge.revision)
                font_size: 14
                color: card.message_failed ? Theme.danger_text : Theme.landing_text_secondary
                wrap: Text.WordWrap
            }
            BrowserLinkPanel {
                id: link_panel
                objectName: "GoogleSignInLinkPanel"
                y: message.y + card.message_height
                width: card.card_width
                height: card.link_height
                visible: card.unopened_page !== ""
                link: card.unopened_page
                link_label: card.english ? "Google sign-in page link" : "Google 登录网页链接"
                // the landing's own face, as every other text of the card
                font_family: "Inter Display"
                onCopy_link: link => card.page.copy_link(link)
                onReopen_browser: card.page.reopen_link(card.unopened_page)
            }
            LandingButton {
                objectName: "cancel_sign_in_button"
                y: message.y + card.message_height + card.link_height + 8
                width: card.card_width
                height: card.cancel_height
                visible: card.cancel_height > 0
                hover_background: Theme.landing_hover
                label: card.cancel_label
                onClicked: card.page.cancel_sign_in()
            }
            LandingButton {
                objectName: "clear_left_sign_in_button"
                y: message.y + card.message_height + card.link_height + 8
                width: card.card_width
                height: card.clear_left_height
                visible: card.clear_left_height > 0
                hover_background: Theme.landing_hover
                label: card.english ? "Clear the stored sign-in again" : "重试清除本机登录状态"
                onClicked: card.page.window.account_controller.clear_left_sign_in()
            }
            Item {
                objectName: "card_footer"
                y: card.card_content_height
                width: card.card_width
                height: footer_text.height + 17
                Rectangle { width: card.card_width; height: 1; color: Theme.landing_rule }
                LandingIcon {
                    y: 19
                    width: 16
                    height: 16
                    icon: "shield"
                }
                LandingText {
                    id: footer_text
                    x: 24
                    y: 17
                    width: card.card_width - 24
                    height: implicitHeight
                    text: card.english ? "Secure sign-in · Google or phone verification" : "安全登录 · Google 或手机验证码"
                    font_size: 12
                    color: Theme.landing_text_secondary
                    wrap: Text.WordWrap
                }
            }
        }
    }
}
