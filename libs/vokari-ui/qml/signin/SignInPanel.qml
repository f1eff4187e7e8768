import QtQuick
import QtQuick.Layouts
import Vokari.Ui

// The card for linking a second sign-in method or signing in again; hosted by the landing screen.
// `login_method` picks the blocks: signing in shows all of them, linking Google the Google pair,
// linking a phone the phone form. Every value the blocks show lives in the window, so a block
// created again shows the same.
Rectangle {
    id: root

    // The window the card centres in and hands to its blocks; a host may hand it in after creation.
    property MainWindowInterface window: null
    readonly property AccountState account: window ? window.account : null
    readonly property int mode: window ? window.account.login_method : 0
    readonly property bool google_blocks: mode !== WindowEnums.LinkPhone
    readonly property bool phone_blocks: mode !== WindowEnums.LinkGoogle
    // The page of the Google flow that waits, shown while no browser could open it: the link, or
    // a sign-in started here.
    readonly property bool google_page_shown: window !== null && window.account_page.google_page_link !== ""
        && (mode === WindowEnums.LinkGoogle || (mode === WindowEnums.AnyMethod && window.account.google_sign_in_pending))

    readonly property real host_width: window ? window.width : (parent ? parent.width : 450)
    readonly property real host_height: window ? window.height : (parent ? parent.height : 620)

    objectName: "SignInPanel"
    // Centred in the window; a smaller window cuts the card rather than shrinking it.
    x: (host_width - 450) / 2
    y: (host_height - 620) / 2
    width: 450
    height: 620
    radius: 16
    color: Theme.input_background
    border.width: 1
    border.color: Theme.border

    readonly property string title_text: mode === 0 ? UiText.pick("欢迎使用 Vokari", "Welcome to Vokari")
        : mode === 1 ? UiText.pick("绑定 Google 账号", "Link Google account")
        : UiText.pick("绑定手机号", "Link phone number")
    readonly property string subtitle_text: mode === 0
        ? UiText.pick("登录后进入会议翻译与会场口译", "Sign in for meeting translation and venue interpretation")
        : mode === 1
        ? UiText.pick("将 Google 账号绑定到当前 Vokari 账号，保留余额、权益和历史",
                      "Link a Google account to the current Vokari account; balance, entitlements and history stay")
        : UiText.pick("将手机号绑定到当前 Vokari 账号，保留余额、权益和历史",
                      "Link a phone number to the current Vokari account; balance, entitlements and history stay")

    // The code is typed next: the focus leaves the send button, which the cooldown disables.
    Connections {
        target: root.account
        function onPhone_login_stepChanged() {
            const field = code_block.item as SmsCodeField
            if (field && root.account.phone_login_step === WindowEnums.CodeSent)
                field.focus_input()
        }
    }

    ColumnLayout {
        objectName: "column"
        x: 28
        y: 28
        width: 394
        height: 620 - 56
        spacing: 11

        RowLayout {
            objectName: "brand_row"
            Layout.fillWidth: true
            Layout.minimumHeight: 38
            Layout.maximumHeight: 38
            spacing: 10

            ProductMark {
                objectName: "logo"
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                Layout.maximumWidth: 38
            }
            Text {
                objectName: "wordmark"
                Layout.preferredHeight: 38
                Layout.fillWidth: true
                text: "Vokari"
                textFormat: Text.PlainText
                font.pixelSize: 24
                font.weight: 700
                color: Theme.text
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Text {
            objectName: "title"
            Layout.fillWidth: true
            text: root.title_text
            textFormat: Text.PlainText
            font.pixelSize: 24
            font.weight: 700
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "subtitle"
            Layout.fillWidth: true
            text: root.subtitle_text
            textFormat: Text.PlainText
            font.pixelSize: 14
            wrapMode: Text.WordWrap
            color: Theme.text_muted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        SignInBlock {
            objectName: "GoogleSignInButton"
            active: root.google_blocks
            fixed_height: 42
            sourceComponent: GoogleSignInButton { window: root.window }
        }
        SignInBlock {
            objectName: "GoogleSignInNotice"
            // The link panel says that the browser could not be opened: a line that still waits
            // for the browser would contradict it.
            active: root.google_blocks && !root.google_page_shown
            sourceComponent: SignInNotice { window: root.window; phone: false }
        }
        SignInBlock {
            objectName: "GoogleLinkPanel"
            active: root.google_page_shown
            sourceComponent: BrowserLinkPanel {
                link: root.window.account_page.google_page_link
                link_label: UiText.pick("Google 授权网页链接", "Google authorization page link")
                onCopy_link: link => root.window.settings_controller.copy_text(link)
                onReopen_browser: root.window.account_controller.reopen_page_link(root.window.account_page.google_page_link)
            }
        }
        SignInBlock {
            objectName: "PhoneSignInHeading"
            active: root.phone_blocks
            fixed_height: 18
            sourceComponent: PhoneSignInHeading { account: root.account }
        }
        SignInBlock {
            objectName: "PhoneNumberField"
            active: root.phone_blocks
            fixed_height: 38
            sourceComponent: PhoneNumberField { account: root.account; actions: root.window ? root.window.account_controller : null }
        }
        SignInBlock {
            objectName: "SendCodeButton"
            active: root.phone_blocks
            fixed_height: 38
            sourceComponent: SendCodeButton { window: root.window }
        }
        SignInBlock {
            id: code_block
            objectName: "SmsCodeField"
            active: root.phone_blocks
            fixed_height: 38
            sourceComponent: SmsCodeField { account: root.account; actions: root.window ? root.window.account_controller : null }
        }
        SignInBlock {
            objectName: "SignInSubmitButton"
            active: root.phone_blocks
            fixed_height: 42
            sourceComponent: SignInSubmitButton { window: root.window }
        }
        SignInBlock {
            objectName: "PhoneSignInNotice"
            active: root.phone_blocks
            sourceComponent: SignInNotice { window: root.window; phone: true }
        }

        Item {
            objectName: "spacer"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            Layout.preferredHeight: 0
        }

        SignInBlock {
            objectName: "SignInCancelButton"
            active: true
            fixed_height: 36
            sourceComponent: SignInCancelButton { window: root.window }
        }
    }
}
