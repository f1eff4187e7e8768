import QtQuick
import Vokari.Ui

// The contact page: the community invitation on Discord (join in the browser, or copy the link)
// and the WeChat group's QR code, which the application downloads each time the page is shown.
// The page only shows the contact state and calls the window's settings controller.
SettingsPageFrame {
    id: root

    required property ContactState contact_state
    // Whose settings controller takes the page's requests; null in a page without a window.
    property MainWindowInterface window: null

    readonly property string community_invite_link: contact_state ? contact_state.community_invite_link : ""
    readonly property bool community_link_failed: contact_state ? contact_state.community_link_failed : false
    readonly property bool support_qr_loading: contact_state ? contact_state.support_qr_loading : false
    readonly property string support_qr_image: contact_state ? contact_state.support_qr_image : ""
    readonly property bool support_qr_failed: contact_state ? contact_state.support_qr_failed : false
    readonly property bool support_qr_loaded: contact_state ? contact_state.support_qr_loaded : false

    function open_community_link() {
        if (window)
            window.settings_controller.open_community_link()
    }
    function copy_invite_link() {
        if (window)
            window.settings_controller.copy_text(community_invite_link)
    }
    // The controller refuses a click while a download runs: the running one is the newest.
    function reload_support_qr() {
        if (window)
            window.settings_controller.reload_support_qr()
    }

    objectName: "ContactPage"
    block_spacing: 12

    SettingsSection {
        objectName: "CommunityHeading"
        x: 28
        width: root.block_width
        compact: true
        title: "Discord"
    }

    ParagraphText {
        objectName: "CommunityDescription"
        x: 28
        width: root.block_width
        height: implicitHeight
        text: UiText.pick("加入社区，咨询使用问题或反馈建议。", "Join our community for help and feedback.")
        font_size: 14
        color: Theme.text_muted
        wrap: Text.Wrap
    }

    ParagraphText {
        objectName: "InviteLinkLine"
        x: 28
        width: root.block_width
        height: implicitHeight
        text: root.community_invite_link
        font_size: 14
        color: Theme.text
        wrap: Text.WrapAnywhere
    }

    Item {
        objectName: "CommunityButtonRow"
        x: 28
        width: root.block_width
        height: 36

        Button {
            objectName: "JoinCommunityButton"
            x: 0
            width: 148
            height: 36
            kind: "secondary"
            font_size: 14
            text: UiText.pick("加入 Discord", "Join Discord")
            onClicked: root.open_community_link()
        }

        Button {
            objectName: "CopyInviteLinkButton"
            x: 156
            width: 148
            height: 36
            kind: "secondary"
            font_size: 14
            text: UiText.pick("复制邀请链接", "Copy invite link")
            onClicked: root.copy_invite_link()
        }
    }

    ParagraphText {
        objectName: "InviteValidityNote"
        x: 28
        width: root.block_width
        height: implicitHeight
        text: UiText.pick("此邀请链接长期有效。", "This invite link does not expire.")
        font_size: 12
        color: Theme.text_muted
        wrap: Text.Wrap
    }

    // The column gives a hidden block no cell and no spacing.
    ParagraphText {
        objectName: "BrowserErrorNote"
        x: 28
        width: root.block_width
        height: implicitHeight
        visible: root.community_link_failed
        text: UiText.pick("无法打开浏览器，请复制邀请链接后打开。",
                          "Unable to open your browser. Copy and open the invite link.")
        font_size: 12
        color: Theme.danger
        wrap: Text.Wrap
    }

    SettingsSection {
        objectName: "WeChatHeading"
        x: 28
        width: root.block_width
        title: UiText.pick("微信客户群", "WeChat group")
    }

    ParagraphText {
        objectName: "WeChatInstruction"
        x: 28
        width: root.block_width
        height: implicitHeight
        text: UiText.pick("用微信扫描下方二维码加入客户群。", "Scan the QR code with WeChat to join our customer group.")
        font_size: 14
        color: Theme.text_muted
        wrap: Text.Wrap
    }

    SupportQrFrame {
        x: 28
        loading: root.support_qr_loading
        loaded: root.support_qr_loaded
        failed: root.support_qr_failed
        image_source: root.support_qr_image
    }

    Item {
        objectName: "QrButtonRow"
        x: 28
        width: root.block_width
        height: 36

        Button {
            objectName: "RefreshQrButton"
            x: 0
            width: 156
            height: 36
            kind: "secondary"
            font_size: 14
            enabled: !root.support_qr_loading
            text: root.support_qr_loading ? UiText.pick("加载中…", "Loading…")
                  : root.support_qr_failed ? UiText.pick("重试", "Retry")
                  : UiText.pick("刷新二维码", "Refresh QR code")
            onClicked: root.reload_support_qr()
        }
    }

    ParagraphText {
        objectName: "QrSyncNote"
        x: 28
        width: root.block_width
        height: implicitHeight
        text: UiText.pick("二维码与官网同步，定期更新；如已过期，请刷新后重试。",
                          "The QR code is updated with our website. Refresh if it has expired.")
        font_size: 12
        color: Theme.text_muted
        wrap: Text.Wrap
    }
}
